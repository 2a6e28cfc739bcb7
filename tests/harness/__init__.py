"""Support for the tests and benchmarks that run the game from outside: session.py starts and
stops the servers it runs on.

The play notation, one letter per move, used by every harness that scripts a game (the sound
tests' bells_game, the quiz screen's tests):

    R   answer right        W   answer wrong        N   Next
    O   Sounds -> Off       S   Sounds -> On

The windows themselves are T (title), Q (quiz), V (victory card) and A (about card).
"""
