/* The cases that tests/live/cases.sh writes, read by the drivers in C and
 * C++: one folder per case, N-NAME, in the order of N, holding "name" (the
 * row's label) and "in", "ans" and "out", any of which may be missing (that
 * is the case). Plain C, so that a C driver and a C++ one include it alike.
 */
#ifndef QUILLBRIDGE_LIVE_CASES_H
#define QUILLBRIDGE_LIVE_CASES_H

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct live_case {
  char *name;   /* the row's label */
  char *input;  /* NULL: no input file */
  char *answer; /* NULL: no answer file */
  char *output; /* NULL: the program writes no output file */
};

/* The whole of DIR/CASE/FILE as a string, or NULL when there is no such
 * file; a file that is there but cannot be read ends the run. */
static char *live_case_file(const char *dir, const char *kase, const char *file)
{
  char path[4096];
  FILE *f;
  char *text;
  long size;
  snprintf(path, sizeof(path), "%s/%s/%s", dir, kase, file);
  f = fopen(path, "rb");
  if (!f) return NULL;
  if (fseek(f, 0, SEEK_END) != 0 || (size = ftell(f)) < 0 || fseek(f, 0, SEEK_SET) != 0 ||
      !(text = (char *) malloc((size_t) size + 1)) || fread(text, 1, (size_t) size, f) != (size_t) size) {
    perror(path);
    exit(2);
  }
  fclose(f);
  text[size] = '\0';
  return text;
}

static int live_case_order(const struct dirent **a, const struct dirent **b)
{
  return atoi((*a)->d_name) - atoi((*b)->d_name);
}

static int live_case_folder(const struct dirent *e)
{
  return e->d_name[0] >= '1' && e->d_name[0] <= '9';
}

/* The cases under DIR, in order, and their number in *count. */
static struct live_case *live_cases(const char *dir, size_t *count)
{
  struct dirent **names;
  struct live_case *cases;
  int n = scandir(dir, &names, live_case_folder, live_case_order), i;
  if (n <= 0) {
    fprintf(stderr, "%s: no cases (write them with tests/live/cases.sh DIR)\n", dir);
    exit(2);
  }
  cases = (struct live_case *) calloc((size_t) n, sizeof(*cases));
  if (!cases) exit(2);
  for (i = 0; i < n; ++i) {
    cases[i].name = live_case_file(dir, names[i]->d_name, "name");
    cases[i].input = live_case_file(dir, names[i]->d_name, "in");
    cases[i].answer = live_case_file(dir, names[i]->d_name, "ans");
    cases[i].output = live_case_file(dir, names[i]->d_name, "out");
    if (!cases[i].name) {
      fprintf(stderr, "%s/%s: no name\n", dir, names[i]->d_name);
      exit(2);
    }
    free(names[i]);
  }
  free(names);
  *count = (size_t) n;
  return cases;
}

#endif
