"""The exceptions that ruxdi raises for a refused call or an undecodable chunk."""


class RuxdiError(ValueError):
    """A call the library (or the binding, checking its arguments) refused.

    ``status`` is the library status's name (for example ``"ruxStatusOutOfRange"``) and
    ``code`` its value (for example -7).
    """

    def __init__(self, message: str, status: str = "ruxStatusBadArgument", code: int = -5) -> None:
        super().__init__(message)
        self.status = status
        self.code = code


class ReedSolomonError(RuxdiError):
    """A chunk or stripe that cannot be decoded (status ``ruxStatusDecodeFailure``)."""

    def __init__(self, message: str, status: str = "ruxStatusDecodeFailure", code: int = -6) -> None:
        super().__init__(message, status, code)
