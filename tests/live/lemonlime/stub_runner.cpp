// The sandbox stubbed: LemonLime's ProcessRunner runs the contestant's
// program under its watcher with time and memory limits. Here it is run
// as it is, in the working directory LemonLime gave it, and a clean exit
// is what LemonLime's runner reports as CorrectAnswer (the output is then
// judged by JudgingThread::judgeOutput, the code under test).
#include "core/processrunner.h"

#include <QProcess>

ProcessRunner::ProcessRunner(ProcessRunnerConfig cfg, const std::atomic<bool> &stop)
    : config(std::move(cfg)), stopFlag(stop) {}

namespace {

class PlainRunner : public ProcessRunner {
  public:
	using ProcessRunner::ProcessRunner;
	ProcessRunnerResult run() override {
		ProcessRunnerResult r;
		QProcess p;
		p.setWorkingDirectory(config.workingDirectory);
		p.start(config.executableFile, QProcess::splitCommand(config.arguments));
		if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
			r.result = RunTimeError;
		r.timeUsed = 0;
		r.memoryUsed = 0;
		return r;
	}
};

}  // namespace

std::unique_ptr<ProcessRunner> ProcessRunner::create(ProcessRunnerConfig config,
                                                     const std::atomic<bool> &stopFlag) {
	return std::make_unique<PlainRunner>(std::move(config), stopFlag);
}
