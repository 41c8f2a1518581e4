// The object the form tests' precompiled header is made with (tests/CMakeLists.txt).
