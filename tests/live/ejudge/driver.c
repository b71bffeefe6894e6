/* Runs ejudge's own checker invocation, invoke_checker() from
 * lib/run_common.c, on the cases of tests/live/cases.sh (and one row of
 * ejudge's own), and prints the status it
 * returned and the checker's log (where ejudge appends the checker's
 * standard output and error, which the judges see in the run's report).
 *
 *   ejudge-driver CHECK_CMD CASES
 *
 * invoke_checker() and the helpers it calls (setup_environment,
 * setup_ejudge_environment, append_msg_to_log, get_process_stats_str,
 * parse_checker_score) are cut out of run_common.c as they are by
 * extract.sh into run_common_part.c, included below. The process layer
 * under it is ejudge's own (unix/reuse_exec.c). Set up as run_common.c's
 * run_one_test() does for an ACM problem with use_corr = 1: the checker
 * runs in the check directory, where the program wrote its output file
 * ("output"), and gets the test file, that name and the answer file. */
#include "run_common_part.c"

#include <sys/stat.h>

#include "../cases.h"

/* ejudge's own row: with use_corr it passes an answer file to every test,
 * so a missing one fails the check even when no line is compared. */
static const struct live_case count_0 = {(char *) "count 0, no reference", (char *) "5 0\n", NULL, (char *) ""};

static const char *status_name(int s)
{
  switch (s) {
  case RUN_OK: return "RUN_OK (OK)";
  case RUN_PRESENTATION_ERR: return "RUN_PRESENTATION_ERR (Presentation error)";
  case RUN_WRONG_ANSWER_ERR: return "RUN_WRONG_ANSWER_ERR (Wrong answer)";
  case RUN_CHECK_FAILED: return "RUN_CHECK_FAILED (Check failed)";
  default: return "other";
  }
}

static void write_file(const char *path, const char *text)
{
  FILE *f = fopen(path, "wb");
  if (!f || fputs(text, f) < 0 || fclose(f) != 0) { perror(path); exit(2); }
}

static void print_log(const char *path)
{
  FILE *f = fopen(path, "rb");
  int c;
  if (!f) { printf("(no log)"); return; }
  while ((c = fgetc(f)) != EOF) {
    if (c == '\n') printf(" / ");
    else putchar(c);
  }
  fclose(f);
}

int main(int argc, char **argv)
{
  char top[] = "/tmp/ejudge-run-XXXXXX";
  char tests[PATH_MAX], check_dir[PATH_MAX], test_src[PATH_MAX], corr_src[PATH_MAX];
  char output[PATH_MAX], log_path[PATH_MAX], score_path[PATH_MAX];
  struct super_run_in_global_packet global;
  struct super_run_in_problem_packet problem;
  struct super_run_in_packet srp;
  size_t i, count;
  const struct live_case *rows;

  if (argc != 3) { fprintf(stderr, "usage: ejudge-driver CHECK_CMD CASES\n"); return 2; }
  rows = live_cases(argv[2], &count);
  if (!mkdtemp(top)) return 2;
  snprintf(tests, sizeof(tests), "%s/tests", top);
  snprintf(check_dir, sizeof(check_dir), "%s/check", top);
  mkdir(tests, 0755);
  mkdir(check_dir, 0755);

  memset(&global, 0, sizeof(global));
  memset(&problem, 0, sizeof(problem));
  memset(&srp, 0, sizeof(srp));
  global.scoring_system_val = SCORE_ACM;
  problem.use_corr = 1;
  problem.output_file = (unsigned char *) "output";
  srp.global = &global;
  srp.problem = &problem;

  printf("| row | status | checker's log |\n|---|---|---|\n");
  for (i = 0; i <= count; ++i) {
    const struct live_case *row = i < count ? &rows[i] : &count_0;
    struct run_test_info info;
    int status;
    memset(&info, 0, sizeof(info));
    snprintf(test_src, sizeof(test_src), "%s/%03d.dat", tests, (int) i + 1);
    snprintf(corr_src, sizeof(corr_src), "%s/%03d.ans", tests, (int) i + 1);
    snprintf(output, sizeof(output), "%s/output", check_dir);
    snprintf(log_path, sizeof(log_path), "%s/checker.log", top);
    snprintf(score_path, sizeof(score_path), "%s/score", top);
    unlink(test_src); unlink(corr_src); unlink(output); unlink(log_path);
    if (row->input) write_file(test_src, row->input);
    if (row->answer) write_file(corr_src, row->answer);
    if (row->output) {
      write_file(output, row->output);
      chmod(output, 0600); /* what run_one_test() does after the run */
    }
    status = invoke_checker(&srp, (int) i + 1, &info, (const unsigned char *) argv[1],
                            (unsigned char *) test_src, (unsigned char *) problem.output_file,
                            (unsigned char *) corr_src, NULL, NULL,
                            (unsigned char *) check_dir, (unsigned char *) score_path,
                            (unsigned char *) log_path, (unsigned char *) check_dir,
                            NULL, 0, NULL, 0, NULL, 0, 0);
    printf("| %s | %s | ", row->name, status_name(status));
    print_log(log_path);
    printf(" |\n");
    fflush(stdout);
  }
  snprintf(tests, sizeof(tests), "rm -rf '%s'", top);
  return system(tests) == 0 ? 0 : 2;
}
