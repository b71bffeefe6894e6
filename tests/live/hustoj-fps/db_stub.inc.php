<?php
// Stands in for HUSTOJ's include/db_info.inc.php: its settings, with the
// data folder in the driver's scratch, no UDP or Redis call, and pdo_query
// recording each statement instead of a database (an INSERT returns a new
// id, a SELECT finds nothing).
$OJ_NAME = "HUSTOJ";
$OJ_DATA = getenv("OJ_DATA");
$OJ_LANG = "en";
$OJ_UDP = false;
$OJ_REDIS = false;
$OJ_REMOTE_JUDGE = false;
$OJ_MEMCACHE = false;
$domain = "default";
$DOMAIN = "default";
$GLOBALS['DB_LOG'] = array();
$GLOBALS['DB_NEXT_ID'] = 1000;
function pdo_query($sql) {
    $args = func_get_args();
    array_shift($args);
    $shown = array();
    foreach ($args as $a) $shown[] = strlen((string)$a) > 40 ? substr((string)$a, 0, 40) . "..." : (string)$a;
    fwrite(STDERR, "SQL: " . preg_replace('/\s+/', ' ', $sql) . " <- [" . implode(" | ", $shown) . "]\n");
    if (stripos(ltrim($sql), "INSERT") === 0) return $GLOBALS['DB_NEXT_ID']++;
    if (stripos(ltrim($sql), "SELECT") === 0) return array();
    return 1;
}
