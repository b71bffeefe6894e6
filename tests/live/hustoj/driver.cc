// Runs HUSTOJ's own judge client code (judge_client.cc, included whole, its
// main renamed) on the quillbridge rows with the problem marked as a special
// judge, and prints what it recorded: the result flag and the special
// judge's diff.out, the file HUSTOJ keeps the special judge's standard
// error in.
//
//   hustoj-driver SPJ
//
// Per row, as HUSTOJ's main loop does: prepare_files() names the test's
// files (OJ_HOME/data/1000/N.in, N.out, OJ_HOME/run0/user.out), the
// program's run leaves user.out (HUSTOJ creates it with touch before the
// run and redirects the program's standard output into it), then
// judge_solution() runs special_judge() and maps its exit status.
//
// Stubbed: the database and the HTTP client (never reached: the driver
// calls the judging steps itself) and the sandbox: run_solution() and
// watch_solution() (chroot, ptrace, limits) are not run; the driver writes
// user.out as the program would have.
#define main hustoj_main
#include "judge_client.cc"
#undef main

#include <string>

#include "../cases.h"

namespace {

const char *flagName(int flag) {
	switch (flag) {
	case OJ_AC: return "OJ_AC (Accepted)";
	case OJ_PE: return "OJ_PE (Presentation Error)";
	case OJ_WA: return "OJ_WA (Wrong Answer)";
	case OJ_RE: return "OJ_RE (Runtime Error)";
	default: return "other";
	}
}

void writeFile(const std::string &path, const char *text) {
	FILE *f = fopen(path.c_str(), "wb");
	if (!f || fputs(text, f) < 0 || fclose(f) != 0) {
		perror(path.c_str());
		exit(2);
	}
}

std::string oneLine(const char *path) {
	std::string all;
	FILE *f = fopen(path, "rb");
	if (!f) return "(no diff.out)";
	int c;
	while ((c = fgetc(f)) != EOF) all += c == '\n' ? ' ' : char(c);
	fclose(f);
	return all;
}

}  // namespace

int main(int argc, char **argv) {
	if (argc != 3) {
		fprintf(stderr, "usage: hustoj-driver SPJ CASES\n");
		return 2;
	}
	size_t count;
	const live_case *cases = live_cases(argv[2], &count);
	char home[] = "/tmp/hustoj-home-XXXXXX";
	if (!mkdtemp(home)) return 2;
	chmod(home, 0755);  // the special judge runs as the judge user (1536)
	strcpy(oj_home, home);
	const int p_id = 1000;
	const std::string data = std::string(home) + "/data/1000";
	mkdir((std::string(home) + "/data").c_str(), 0755);
	mkdir(data.c_str(), 0755);
	execute_cmd("/bin/cp '%s' %s/spj", argv[1], data.c_str());
	char work_dir[BUFFER_SIZE];
	sprintf(work_dir, "%s/run0", home);
	mkdir(work_dir, 0755);
	if (chdir(work_dir)) return 2;  // HUSTOJ judges in its runner's directory

	printf("| row | HUSTOJ's flag | diff.out |\n|---|---|---|\n");
	int n = 0;
	for (const live_case *row = cases; row != cases + count; ++row) {
		const std::string name = std::to_string(++n);
		unlink((data + "/" + name + ".in").c_str());
		unlink((data + "/" + name + ".out").c_str());
		if (row->input) writeFile(data + "/" + name + ".in", row->input);
		if (row->answer) writeFile(data + "/" + name + ".out", row->answer);

		char infile[BUFFER_SIZE], outfile[BUFFER_SIZE], userfile[BUFFER_SIZE];
		std::string file = name + ".in";
		prepare_files((char *)file.c_str(), (int)name.size(), infile, (int &)p_id, work_dir, outfile,
		              userfile, 0, 0);
		unlink(DIFF_FILE);
		execute_cmd("touch %s", DIFF_FILE);
		writeFile(userfile, row->output ? row->output : "");  // the program's run, stubbed: HUSTOJ made user.out

		int ACflg = OJ_AC, PEflg = OJ_AC, usedtime = 0, topmemory = 0;
		double spj_mark = 0;
		if (access(userfile, R_OK) == -1) {
			ACflg = OJ_WA;
		} else {
			judge_solution(ACflg, usedtime, 1.0, 1, p_id, infile, outfile, userfile, PEflg, 0, work_dir,
			               topmemory, 256, 1, 1, &spj_mark);
		}
		printf("| %s | %s | %s |\n", row->name, flagName(ACflg), oneLine(DIFF_FILE).c_str());
		fflush(stdout);
	}
	execute_cmd("rm -rf %s", home);
	return 0;
}
