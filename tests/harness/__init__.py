"""What the tests and benchmarks that run the game from outside start and stop: see session."""
