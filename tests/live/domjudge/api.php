<?php declare(strict_types=1);
// Stands in for the domserver's REST API (run with php -S on loopback): it
// serves the files of one executable or test case from the driver's scratch
// directory and appends every POST (a judging run, an internal error) to
// posts.jsonl there, for the driver to read back.

$stub = getenv('DJ_STUB_DIR');
$path = parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH);
$path = preg_replace('#^/api/v4/#', '', $path);

if ($_SERVER['REQUEST_METHOD'] === 'POST') {
    file_put_contents("$stub/posts.jsonl", json_encode(['url' => $path, 'data' => $_POST]) . "\n", FILE_APPEND);
    header('Content-Type: application/json');
    echo str_starts_with($path, 'judgehosts/internal-error') ? '1' : '0';
    return true;
}

if ($path === 'config') {
    header('Content-Type: application/json');
    echo json_encode(['script_timelimit' => 30, 'script_memory_limit' => 2097152, 'script_filesize_limit' => 2621440]);
    return true;
}

if (preg_match('#^judgehosts/get_files/(compare|run|testcase)/([A-Za-z0-9_-]+)$#', $path, $m)) {
    $dir = "$stub/$m[1]";
    $files = [];
    foreach (scandir($dir) as $name) {
        if ($name[0] === '.') {
            continue;
        }
        $files[] = [
            'filename' => $name,
            'content' => base64_encode(file_get_contents("$dir/$name")),
            'is_executable' => is_executable("$dir/$name"),
        ];
    }
    header('Content-Type: application/json');
    echo json_encode($files);
    return true;
}

http_response_code(404);
header('Content-Type: application/json');
echo json_encode(['message' => "no stub for $path", 'retry' => false]);
return true;
