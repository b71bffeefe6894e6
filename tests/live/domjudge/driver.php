<?php declare(strict_types=1);
// Runs DOMjudge's own judgehost code, JudgeDaemon::runTestcase (which fetches
// and builds the output validator, runs the submission and the validator, maps
// the exit status to a verdict and reports it), on each case under CASES, and
// prints what it reported to the domserver. Only runguard, sudo, the chroot
// and the REST API are stubbed (see README.md).
//
// php driver.php DOMJUDGE_CHECKOUT VALIDATOR_SOURCE CASES SCRATCH API_URL

namespace DOMjudge;

[, $checkout, $validator, $casesDir, $scratch, $apiUrl] = $argv;
$here = __DIR__;

define('DOMJUDGE_TESTING', true);
define('SCRIPT_ID', 'judgedaemon');
define('DOMJUDGE_VERSION', 'driver');
define('ETCDIR', "$checkout/etc");
define('LIBDIR', "$checkout/lib");
define('BINDIR', "$scratch/bin");
define('LIBJUDGEDIR', "$scratch/libjudge");
define('LOGDIR', "$scratch/log");
define('RUNDIR', "$scratch/run");
define('TMPDIR', "$scratch/tmp");
define('JUDGEDIR', "$scratch/judgings");
define('CHROOTDIR', "$scratch/chroot");
define('LOGFILE', LOGDIR . '/judge.driver.log');
foreach ([BINDIR, LIBJUDGEDIR, LOGDIR, RUNDIR, TMPDIR, JUDGEDIR, "$scratch/api/compare", "$scratch/api/run", "$scratch/api/testcase"] as $dir) {
    @mkdir($dir, 0755, true);
}
copy("$here/stubs/runguard", BINDIR . '/runguard');
copy("$here/stubs/chroot-startstop.sh", LIBJUDGEDIR . '/chroot-startstop.sh');
copy("$checkout/judge/build_executable.sh", LIBJUDGEDIR . '/build_executable.sh');
copy("$checkout/judge/run-interactive.sh", LIBJUDGEDIR . '/run-interactive.sh');
foreach ([BINDIR . '/runguard', LIBJUDGEDIR . '/chroot-startstop.sh', LIBJUDGEDIR . '/build_executable.sh'] as $f) {
    chmod($f, 0755);
}

require_once "$checkout/judge/judgedaemon.main.php";
require_once LIBDIR . '/lib.error.php';
global $verbose;
$verbose = LOG_ERR;

// The validator as the problem importer stores it: its source alone, no
// 'build', so that the judgehost writes its own build script. The run script
// is DOMjudge's default one.
copy($validator, "$scratch/api/compare/" . basename($validator));
copy("$checkout/sql/files/defaultdata/run/run", "$scratch/api/run/run");
chmod("$scratch/api/run/run", 0755);

function executableHash(string $dir): string
{
    $files = [];
    foreach (scandir($dir) as $name) {
        if ($name[0] !== '.') {
            $files[] = md5_file("$dir/$name") . $name . (is_executable("$dir/$name") ? '1' : '');
        }
    }
    return md5(join($files));
}

$user = posix_getpwuid(posix_geteuid())['name'];
$group = posix_getgrgid(posix_getegid())['name'];
putenv('DJ_BINDIR=' . BINDIR);
putenv('DJ_ETCDIR=' . ETCDIR);
putenv('DJ_JUDGEDIR=' . JUDGEDIR);
putenv('DJ_LIBDIR=' . LIBDIR);
putenv('DJ_LIBJUDGEDIR=' . LIBJUDGEDIR);
putenv('DJ_LOGDIR=' . LOGDIR);
putenv("RUNUSER=$user");
putenv("RUNGROUP=$group");
umask(0022);

$class = new \ReflectionClass(JudgeDaemon::class);
$daemon = $class->newInstanceWithoutConstructor();
$set = function (string $name, mixed $value) use ($class, $daemon): void {
    $class->getProperty($name)->setValue($daemon, $value);
};
$set('myhost', 'driver');
$set('runuser', $user);
$set('rungroup', $group);
$set('daemonid', null);
$set('langexts', ['c' => ['c'], 'cpp' => ['cpp', 'C', 'cc'], 'java' => ['java'], 'py' => ['py']]);
$setupCurl = $class->getMethod('setupCurlHandle');
$set('endpoint', ['id' => 'stub', 'url' => $apiUrl, 'user' => 'judgehost', 'pass' => 'stub',
    'ch' => $setupCurl->invoke($daemon, 'judgehost', 'stub'), 'errorred' => false, 'waiting' => false]);
$runTestcase = $class->getMethod('runTestcase');

$runConfig = ['time_limit' => 5, 'overshoot' => 0, 'pass_limit' => 1, 'process_limit' => 64,
    'memory_limit' => 2097152, 'output_limit' => 8192, 'hash' => executableHash("$scratch/api/run")];
$compareConfig = ['script_timelimit' => 30, 'script_memory_limit' => 2097152, 'script_filesize_limit' => 2621440,
    'compare_args' => '', 'combined_run_compare' => false, 'hash' => executableHash("$scratch/api/compare")];

printf("%-19s %-14s %s\n", 'case', 'reported', 'team message / internal error');
$id = 0;
foreach (scandir($casesDir) as $case) {
    if ($case[0] === '.') {
        continue;
    }
    $id++;
    $dir = "$casesDir/$case";
    foreach (glob("$scratch/api/testcase/*") as $f) {
        unlink($f);
    }
    // A test case comes as 'input' and 'output' (the answer); a case with no
    // answer file stands for a reference the judgehost cannot get.
    copy("$dir/in", "$scratch/api/testcase/input");
    if (file_exists("$dir/ans")) {
        copy("$dir/ans", "$scratch/api/testcase/output");
    }
    $workdir = JUDGEDIR . "/$case";
    mkdir("$workdir/compile", 0755, true);
    $program = "$workdir/compile/program";
    file_put_contents($program, file_exists("$dir/out")
        ? "#!/bin/sh\nexec cat " . escapeshellarg("$dir/out") . "\n"
        : "#!/bin/sh\nexit 0\n");
    chmod($program, 0755);

    @unlink("$scratch/api/posts.jsonl");
    $judgeTask = ['judgetaskid' => $id, 'testcase_id' => (string)$id, 'testcase_hash' => md5($case),
        'run_script_id' => 'run', 'compare_script_id' => 'quillbridge'];
    $ok = $runTestcase->invoke($daemon, $judgeTask, $workdir, JUDGEDIR, $runConfig, $compareConfig,
        50000, '1s|10%', microtime(true));
    while (pcntl_wait($status) > 0) {
        // a correct run is reported by a forked child: wait for its POST
    }

    $reported = '(nothing)';
    $message = '';
    foreach (file_exists("$scratch/api/posts.jsonl") ? file("$scratch/api/posts.jsonl") : [] as $line) {
        $post = json_decode($line, true);
        if (str_starts_with($post['url'], 'judgehosts/add-judging-run/')) {
            $reported = urldecode($post['data']['runresult']);
            $message = isset($post['data']['team_message'])
                ? 'team: ' . trim(base64_decode($post['data']['team_message'])) : '(no team message)';
        } elseif ($post['url'] === 'judgehosts/internal-error') {
            $reported = 'internal-error';
            $message = 'disabled ' . $post['data']['disabled'] . ': ' . $post['data']['description'];
        }
    }
    if ($reported === '(nothing)') {
        $message = 'runTestcase returned ' . var_export($ok, true) . '; log: '
            . trim((string)shell_exec('tail -n 1 ' . escapeshellarg(LOGFILE)));
    }
    printf("%-19s %-14s %s\n", $case, $reported, $message);
    if ($id === 1) {
        foreach (glob(JUDGEDIR . '/executable/compare/quillbridge/*/build/build') as $build) {
            echo '    the judgehost built the validator with: ' . trim(preg_replace('/^#!.*\n/', '', file_get_contents($build))) . "\n";
        }
    }
    $judgemessage = "$workdir/testcase" . sprintf('%05d', $id) . '/1/feedback/judgemessage.txt';
    if (file_exists($judgemessage)) {
        foreach (explode("\n", rtrim(file_get_contents($judgemessage))) as $l) {
            echo "    judges: $l\n";
        }
    }
}
