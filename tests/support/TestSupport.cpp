// Shared helpers of the test executables and benchmarks live beside this file.
