// The translation unit that GoogleTest's precompiled headers are built with
// (norvane_test_pch in tests/CMakeLists.txt); it holds nothing of its own.
