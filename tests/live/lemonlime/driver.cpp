// Runs LemonLime's own judging thread on the quillbridge rows, in either
// of its special-judge modes, and prints what it recorded for each row:
// the result state, the score out of 10 and the message.
//
//   lemonlime-driver lemon|testlib SPECIAL_JUDGE
//
// As LemonLime does: the contest directory is the current directory, the
// special judge is data/SPJ, each test's files are data/NAME.in and
// data/NAME.ans, the contestant's program writes quillbridge.out in a
// working directory of its own ("_0.0/" under a temporary directory), and
// the thread runs the program, then judges its output.
#include "base/LemonType.hpp"
#include "core/judgingthread.h"
#include "core/task.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

#include "../cases.h"

namespace {

const char *stateName(ResultState s) {
	switch (s) {
		case CorrectAnswer: return "CorrectAnswer";
		case WrongAnswer: return "WrongAnswer";
		case PartlyCorrect: return "PartlyCorrect";
		case FileError: return "FileError";
		case RunTimeError: return "RunTimeError";
		case InvalidSpecialJudge: return "InvalidSpecialJudge";
		case SpecialJudgeTimeLimitExceeded: return "SpecialJudgeTimeLimitExceeded";
		case SpecialJudgeRunTimeError: return "SpecialJudgeRunTimeError";
		case PresentationError: return "PresentationError";
		default: return "other";
	}
}

bool writeFile(const QString &path, const char *text) {
	QFile f(path);
	return f.open(QFile::WriteOnly | QFile::Truncate) && f.write(text) == qint64(qstrlen(text));
}

}  // namespace

int main(int argc, char **argv) {
	QCoreApplication app(argc, argv);
	if (argc != 4 || (qstrcmp(argv[1], "lemon") != 0 && qstrcmp(argv[1], "testlib") != 0)) {
		std::fprintf(stderr, "usage: lemonlime-driver lemon|testlib SPECIAL_JUDGE CASES\n");
		return 2;
	}
	size_t count;
	const live_case *cases = live_cases(argv[3], &count);
	const bool lemon = qstrcmp(argv[1], "lemon") == 0;
	const QString spj = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();

	QTemporaryDir contest;
	QTemporaryDir temporary;
	if (!contest.isValid() || !temporary.isValid()) return 2;
	QDir::setCurrent(contest.path());  // LemonLime's cwd is the contest's directory
	QDir().mkdir("data");
	if (!QFile::copy(spj, "data/spj")) return 2;
	QFile("data/spj").setPermissions(QFile::permissions(spj));

	Task task;
	task.setTaskType(Task::Traditional);
	task.setComparisonMode(lemon ? Task::LemonSpecialJudgeMode : Task::TestlibSpecialJudgeMode);
	task.setSpecialJudge("spj");
	task.setInputFileName("quillbridge.in");
	task.setOutputFileName("quillbridge.out");
	task.setStandardInputCheck(false);
	task.setStandardOutputCheck(false);

	std::printf("| row | result | score | message |\n|---|---|---|---|\n");
	int n = 0;
	for (const live_case *row = cases; row != cases + count; ++row) {
		const QString name = QString::number(++n);
		QFile::remove("data/" + name + ".in");
		QFile::remove("data/" + name + ".ans");
		if (row->input && !writeFile("data/" + name + ".in", row->input)) return 2;
		if (row->answer && !writeFile("data/" + name + ".ans", row->answer)) return 2;

		// The contestant's program: writes the row's output (or nothing)
		// as quillbridge.out in its working directory.
		const QString program = temporary.path() + "/program" + name + ".sh";
		const QString prepared = temporary.path() + "/prepared" + name;
		QString script = "#!/bin/sh\n";
		if (row->output) {
			if (!writeFile(prepared, row->output)) return 2;
			script += "cat '" + prepared + "' > quillbridge.out\n";
		}
		if (!writeFile(program, script.toLocal8Bit().constData())) return 2;

		const QString work = temporary.path() + "/_0." + name;
		QDir().mkdir(work);

		JudgingThread thread;
		thread.setExtraTimeRatio(0.1);
		thread.setWorkingDirectory(QDir::toNativeSeparators(work) + QDir::separator());
		thread.setSpecialJudgeTimeLimit(10000);
		thread.setExecutableFile("/bin/sh");
		thread.setArguments(program);
		thread.setTask(&task);
		thread.setInputFile("data/" + name + ".in");
		thread.setOutputFile("data/" + name + ".ans");
		thread.setFullScore(10);
		thread.setTimeLimit(1000);
		thread.setRawTimeLimit(1000);
		thread.setMemoryLimit(256);
		thread.setRawMemoryLimit(256);
		thread.start();
		while (!thread.wait(10)) QCoreApplication::processEvents();

		QString message = thread.getMessage().trimmed();
		message.replace('\n', " / ");
		std::printf("| %s | %s | %d | %s |\n", row->name, stateName(thread.getResult()), thread.getScore(),
		            message.toLocal8Bit().constData());
	}
	return 0;
}
