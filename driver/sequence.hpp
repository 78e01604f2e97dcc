#pragma once
// Start-up, the scene sequence and shut-down. Does not return: ends with exit code 0.
[[noreturn]] void RunDemo();
