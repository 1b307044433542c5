"""Presolve and postsolve of linear programs for numpy and scipy users.

The package shrinks a linear program before any solver sees it and maps the
solver's answer on the smaller program back onto the original one: primal
values, row activities, row duals, reduced costs and a basis.

    >>> import numpy as np, presolve
    >>> lp = presolve.LP(c=[1, 2], A=[[1, 1]], row_lower=[1], row_upper=[np.inf])
    >>> result = presolve.presolve(lp)
    >>> result.status
    <Status.EMPTY: 2>

The programs are

    minimise    c @ x + offset
    subject to  row_lower <= A @ x <= row_upper
                col_lower <= x <= col_upper

with +-inf for absent bounds.

Sign conventions (those of `LP`, `presolve` and `PresolveResult.postsolve`):

- ``y[r]`` is the multiplier of row r in the Lagrangian
  ``c @ x - y @ (A @ x - activity)``: at a minimum, y[r] >= 0 when row r sits
  at its lower bound, y[r] <= 0 at its upper bound, 0 when it is inactive;
- ``d[j] = c[j] - A[:, j] @ y``: d[j] >= 0 at a lower bound, d[j] <= 0 at an
  upper bound, 0 for a basic column.

In these terms y[r] and d[j] are the derivatives of the optimal objective
with respect to the active bound of row r and column j; they equal the
marginals scipy's ``linprog`` reports (``presolve.linprog`` returns them in
scipy's layout: ``ineqlin``, ``eqlin``, ``lower``, ``upper``).

A program read with a maximisation sense (``presolve.read``) is kept as the
equivalent minimisation with ``maximize`` set: ``c`` and ``offset`` are
negated, and every objective, dual and reduced cost refers to that
minimisation.
"""

from __future__ import annotations

import enum
import os
import re
import threading
from dataclasses import dataclass, field
from typing import Optional, Sequence

import numpy as np
import scipy.sparse as sp

from . import _core

__all__ = [
    "LP",
    "Status",
    "PresolveResult",
    "PostsolveResult",
    "Basis",
    "presolve",
    "linprog",
    "solve_with_scipy",
    "check_solution",
    "CheckReport",
    "read",
    "DEFAULT_PASSES",
    "HAVE_IO",
]

#: The library's default pass mask.
DEFAULT_PASSES: int = int(_core.DEFAULT_MASK)
#: Whether MPS and LP files can be read and written (built with CoinUtils).
HAVE_IO: bool = bool(_core.HAVE_IO)


class Status(enum.IntEnum):
    """Outcome of a presolve (the library's status codes)."""

    #: The reduced program is ready to be solved.
    DONE = 0
    #: Presolve removed every row and column; postsolve with empty arrays.
    EMPTY = 2
    #: The program has no dual solution: it is unbounded or infeasible.
    DUAL_INFEASIBLE = 3
    #: The program has no feasible point.
    PRIMAL_INFEASIBLE = 4
    #: The library stopped for lack of work space; nothing was reduced.
    NO_SPACE = -2

    def __str__(self) -> str:
        return self.name

    @property
    def text(self) -> str:
        """The library's text for the status ("done", "primal infeasible", ...)."""
        return _core.status_text(int(self))


def _as_float(value) -> np.ndarray:
    """value as an array of floats; complex numbers are refused rather than
    cut to their real parts."""
    arr = np.asarray(value)
    if np.iscomplexobj(arr):
        raise TypeError("complex numbers are not real numbers")
    return np.asarray(arr, dtype=float)


def _float_vector(value, name: str, length: int, default: float) -> np.ndarray:
    if value is None:
        return np.full(length, default, dtype=float)
    try:
        arr = _as_float(value)
    except (TypeError, ValueError) as exc:
        raise TypeError(f"{name} must be an array of numbers: {exc}") from None
    if arr.ndim == 0:
        arr = np.full(length, float(arr))
    if arr.ndim != 1:
        raise ValueError(f"{name} must be one-dimensional, got shape {arr.shape}")
    if arr.shape[0] != length:
        raise ValueError(f"{name} has {arr.shape[0]} entries, expected {length}")
    return np.ascontiguousarray(arr)


def _check_sparse_structure(A) -> None:
    try:
        if hasattr(A, "check_format"):  # CSC, CSR, BSR
            A.check_format(full_check=True)
        elif A.format == "coo":
            rows, cols = A.shape
            r, c = np.asarray(A.row), np.asarray(A.col)
            if r.shape != c.shape or r.shape != np.asarray(A.data).shape:
                raise ValueError("row, col and data differ in length")
            if r.size and (r.min() < 0 or r.max() >= rows or c.min() < 0 or c.max() >= cols):
                raise ValueError("an index lies outside the shape")
    except ValueError as exc:
        raise ValueError(f"A is not a consistent scipy.sparse matrix: {exc}") from None


def _matrix(A, num_cols: Optional[int]) -> sp.csc_matrix:
    if A is None:
        return sp.csc_matrix((0, num_cols or 0))
    if sp.issparse(A):
        if not np.issubdtype(A.dtype, np.number) or np.issubdtype(A.dtype, np.complexfloating):
            raise TypeError(f"A must hold real numbers, got dtype {A.dtype}")
        # scipy does not check index arrays handed to its constructors, and
        # its own routines corrupt memory on inconsistent ones: checked first.
        _check_sparse_structure(A)
        M = sp.csc_matrix(A, dtype=float, copy=True)
        _check_sparse_structure(M)
    else:
        try:
            dense = _as_float(A)
        except (TypeError, ValueError) as exc:
            raise TypeError(f"A must be a scipy.sparse matrix or an array of numbers: {exc}") from None
        if dense.ndim == 1 and dense.size == 0:
            dense = dense.reshape(0, num_cols or 0)
        if dense.ndim != 2:
            raise ValueError(f"A must be two-dimensional, got shape {dense.shape}")
        M = sp.csc_matrix(dense)
    # A scipy matrix means the sum of repeated entries; stored zeros mean 0.
    M.sum_duplicates()
    M.eliminate_zeros()
    M.sort_indices()
    return M


class LP:
    """A linear program built from arrays.

    minimise ``c @ x + offset`` subject to ``row_lower <= A @ x <= row_upper``
    and ``col_lower <= x <= col_upper``.

    Parameters
    ----------
    c : array_like, shape (n,)
        Costs.
    A : scipy.sparse matrix or array_like, shape (m, n), optional
        Constraint matrix (no rows when omitted).  Repeated entries of a
        sparse matrix are summed, stored zeros dropped.
    row_lower, row_upper : array_like, shape (m,), optional
        Row bounds; -inf / +inf (the defaults) where absent.
    col_lower, col_upper : array_like, shape (n,), optional
        Column bounds; default 0 and +inf (as scipy's linprog).
    offset : float
        Constant of the objective.
    integrality : array_like, shape (n,), optional
        Nonzero marks integer columns (presolve then rounds their bounds).
    col_names, row_names : sequence of str, optional
        Names (used when writing files and in the library's messages).
    name : str
        Name of the program.
    maximize : bool
        Set by `read` for a file with a maximisation sense; ``c`` and
        ``offset`` are then those of the equivalent minimisation.

    The attributes have the same names; ``A`` is a ``scipy.sparse.csc_matrix``.
    Values are checked by `presolve` (or `validate`), which raises
    ``ValueError`` with the library's message (NaN, lower above upper, ...).
    """

    def __init__(
        self,
        c,
        A=None,
        row_lower=None,
        row_upper=None,
        col_lower=None,
        col_upper=None,
        offset: float = 0.0,
        integrality=None,
        col_names: Optional[Sequence[str]] = None,
        row_names: Optional[Sequence[str]] = None,
        name: str = "",
        maximize: bool = False,
    ):
        try:
            c_arr = _as_float(c)
        except (TypeError, ValueError) as exc:
            raise TypeError(f"c must be an array of numbers: {exc}") from None
        if c_arr.ndim != 1:
            raise ValueError(f"c must be one-dimensional, got shape {c_arr.shape}")
        n = c_arr.shape[0]
        self.c = np.ascontiguousarray(c_arr)
        self.A = _matrix(A, n)
        if self.A.shape[1] != n:
            raise ValueError(f"A has {self.A.shape[1]} columns, c has {n} entries")
        m = self.A.shape[0]
        self.row_lower = _float_vector(row_lower, "row_lower", m, -np.inf)
        self.row_upper = _float_vector(row_upper, "row_upper", m, np.inf)
        self.col_lower = _float_vector(col_lower, "col_lower", n, 0.0)
        self.col_upper = _float_vector(col_upper, "col_upper", n, np.inf)
        try:
            self.offset = float(offset)
        except (TypeError, ValueError) as exc:
            raise TypeError(f"offset must be a number: {exc}") from None
        if integrality is None:
            self.integrality = None
        else:
            marks = np.asarray(integrality)
            if marks.ndim == 0:
                marks = np.full(n, marks)
            if marks.shape != (n,):
                raise ValueError(f"integrality has shape {marks.shape}, expected ({n},)")
            if not (np.issubdtype(marks.dtype, np.integer) or marks.dtype == bool):
                raise TypeError(f"integrality must hold integers, got dtype {marks.dtype}")
            self.integrality = (marks != 0).astype(np.int8)
        self.col_names = None if col_names is None else [str(s) for s in col_names]
        self.row_names = None if row_names is None else [str(s) for s in row_names]
        if self.col_names is not None and len(self.col_names) != n:
            raise ValueError(f"col_names has {len(self.col_names)} names, expected {n}")
        if self.row_names is not None and len(self.row_names) != m:
            raise ValueError(f"row_names has {len(self.row_names)} names, expected {m}")
        self.name = str(name)
        self.maximize = bool(maximize)

    @property
    def num_cols(self) -> int:
        return int(self.c.shape[0])

    @property
    def num_rows(self) -> int:
        return int(self.A.shape[0])

    def __repr__(self) -> str:
        title = f" {self.name!r}" if self.name else ""
        return f"<presolve.LP{title}: {self.num_rows} rows, {self.num_cols} columns, {self.A.nnz} nonzeros>"

    def _to_core(self) -> dict:
        # Attributes may have been reassigned since construction: rebuild.
        lp = LP(
            self.c, self.A, self.row_lower, self.row_upper, self.col_lower, self.col_upper,
            self.offset, self.integrality, self.col_names, self.row_names, self.name, self.maximize,
        )
        A = lp.A
        if A.nnz > np.iinfo(np.int32).max or max(A.shape) > np.iinfo(np.int32).max:
            raise ValueError("problem too large for the library's 32-bit counts")
        return {
            "name": lp.name,
            "num_cols": lp.num_cols,
            "num_rows": lp.num_rows,
            "col_start": A.indptr.astype(np.int32),
            "row_index": A.indices.astype(np.int32),
            "value": A.data,
            "cost": lp.c,
            "col_lower": lp.col_lower,
            "col_upper": lp.col_upper,
            "row_lower": lp.row_lower,
            "row_upper": lp.row_upper,
            "offset": lp.offset,
            "integrality": np.zeros(0, np.int8) if lp.integrality is None else lp.integrality,
            "col_names": lp.col_names or [],
            "row_names": lp.row_names or [],
        }

    @classmethod
    def _from_core(cls, d: dict) -> "LP":
        n, m = d["num_cols"], d["num_rows"]
        A = sp.csc_matrix((d["value"], d["row_index"], d["col_start"]), shape=(m, n))
        marks = d["integrality"]
        return cls(
            d["cost"], A, d["row_lower"], d["row_upper"], d["col_lower"], d["col_upper"],
            d["offset"], marks if len(marks) else None,
            d["col_names"] or None, d["row_names"] or None, d["name"], d.get("maximize", False),
        )

    def validate(self) -> None:
        """Raise ValueError with the library's message if the program is not well formed."""
        _core.validate(self._to_core())

    def objective(self, x) -> float:
        """``c @ x + offset``."""
        return float(self.c @ np.asarray(x, dtype=float) + self.offset)

    def write(self, path: str | os.PathLike) -> None:
        """Write the program as MPS (``.mps``, ``.mps.gz``) or LP format (``.lp``, ``.lp.gz``).

        MPS is written in free format with the shortest text of every number
        that reads back to the same double, so `read` gives back the same
        program.  LP format writes ranged rows as two rows (reading the file
        back gives the extra rows), numbers in the same shortest exact text.
        ``.gz`` names are compressed.  Needs `HAVE_IO`.
        """
        if not HAVE_IO:
            raise RuntimeError("presolve was built without the I/O library (CoinUtils)")
        path = os.fspath(path)
        core = self._to_core()
        try:
            _core.write_model(core, path, self.maximize)
        except RuntimeError as exc:
            raise OSError(str(exc)) from None


def read(path: str | os.PathLike) -> LP:
    """Read an MPS file (fixed or free, ``.gz`` or plain) or an LP-format file (``.lp``, ``.lp.gz``).

    A maximisation is returned as the equivalent minimisation with
    ``maximize`` set.  Raises FileNotFoundError when the file is missing and
    ValueError with the reader's message when it is malformed.  Needs `HAVE_IO`.
    """
    if not HAVE_IO:
        raise RuntimeError("presolve was built without the I/O library (CoinUtils)")
    path = os.fspath(path)
    if not os.path.exists(path):
        raise FileNotFoundError(f"{path}: no such file")
    # The readers redirect standard output while they run: one at a time.
    with _read_lock:
        try:
            core = _core.read_model(path)
        except RuntimeError as exc:
            raise ValueError(str(exc)) from None
    return LP._from_core(core)


_read_lock = threading.Lock()


@dataclass
class Basis:
    """A basis: ``cols[j]`` / ``rows[r]`` True for a basic column / row."""

    cols: np.ndarray
    rows: np.ndarray


@dataclass
class PostsolveResult:
    """A solution of the original program (signs as in the module's docstring).

    Attributes
    ----------
    x : column values
    y : row duals (y >= 0 at a row's lower bound, <= 0 at its upper bound)
    d : reduced costs, ``c - A.T @ y``
    row_activity : ``A @ x``
    basis : `Basis` of the original program
    duals_recomputed : the row duals were recomputed from the basis on the
        original (when the sparser pass was on); `duals_note` says why not.
    """

    x: np.ndarray
    y: np.ndarray
    d: np.ndarray
    row_activity: np.ndarray
    basis: Basis
    duals_recomputed: bool = False
    duals_note: str = ""


def _reason(status: "Status", messages: Sequence[str], lp: "LP") -> str:
    """The library's lines on why presolve stopped, with the row or column
    it names (the library counts from 1) given by name."""
    if status not in (Status.PRIMAL_INFEASIBLE, Status.DUAL_INFEASIBLE, Status.NO_SPACE):
        return ""
    parts = []
    for line in messages:
        text = " ".join(line.split())
        lower = text.lower()
        match = re.fullmatch(r"presolve stopped in (row|column) (\d+)", lower)
        if match:
            kind, k = match.group(1), int(match.group(2)) - 1
            names = lp.row_names if kind == "row" else lp.col_names
            default = ("R" if kind == "row" else "C") + str(k)
            name = names[k] if names and 0 <= k < len(names) else default
            parts.append(f"{text} ({name})")
        elif "detected" in lower or lower.startswith("presolve process:") or "space" in lower:
            parts.append(text)
    return "; ".join(parts) if parts else status.text


@dataclass
class PresolveResult:
    """What `presolve` returns.

    Attributes
    ----------
    status : `Status`
    reason : the library's line that explains an infeasible, unbounded or
        failed presolve ("" when the status is DONE or EMPTY)
    messages : every line the library emitted
    reduced : the reduced `LP` (``A`` a ``scipy.sparse.csc_matrix``), in the
        library's scaled units; None unless the status is DONE or EMPTY
    col_map, row_map : original index of every reduced column / row
    original : the `LP` that was presolved
    """

    status: Status
    reason: str
    messages: list = field(repr=False)
    reduced: Optional[LP]
    col_map: np.ndarray = field(repr=False)
    row_map: np.ndarray = field(repr=False)
    original: LP = field(repr=False)
    seconds: float = 0.0
    _core_result: object = field(default=None, repr=False)

    def postsolve(self, x, y=None, d=None, basis=None) -> PostsolveResult:
        """Map a solution of `reduced` back onto the original program.

        Parameters
        ----------
        x : array_like, shape (reduced.num_cols,)
            Values of the reduced columns.
        y : array_like, shape (reduced.num_rows,), optional
            Row duals of the reduced program (signs as in the module's
            docstring).  Without them the duals are taken as 0, and the
            returned duals are meaningful only where that is right.
        d : array_like, shape (reduced.num_cols,), optional
            Reduced costs; computed as ``c - A.T @ y`` on the reduced program
            when omitted.
        basis : `Basis` or (cols, rows) pair of boolean arrays, optional
            Basis of the reduced program; without one it is derived from the
            values (nonbasic where a value sits at a bound).  With the
            sparser (0x400) in the passes the row duals are recomputed from
            the returned basis on the original, so they are right only when
            the solver's optimal basis is given; check with
            `check_solution`.

        Returns a `PostsolveResult` for the original program.  The GIL is
        released while the library works.  Raises ValueError on wrong
        lengths or NaN, RuntimeError when presolve left nothing to postsolve.
        """
        if self._core_result is None or not self._core_result.has_reduced:
            raise RuntimeError(
                f"no reduced problem to postsolve (presolve status {self.status.name}: {self.status.text})"
            )
        red = self.reduced
        x = _float_vector(x, "x", red.num_cols, 0.0)
        y = _float_vector(y, "y", red.num_rows, 0.0)
        for name, values in (("x", x), ("y", y)):
            bad = np.flatnonzero(~np.isfinite(values))
            if bad.size:
                raise ValueError(f"{name}[{bad[0]}] is not a finite number")
        if d is None:
            d = red.c - red.A.T @ y
        d = _float_vector(d, "d", red.num_cols, 0.0)
        if basis is None:
            cb = rb = np.zeros(0, np.int8)
        else:
            cols, rows = (basis.cols, basis.rows) if isinstance(basis, Basis) else basis
            cb = np.asarray(cols).astype(bool).astype(np.int8)
            rb = np.asarray(rows).astype(bool).astype(np.int8)
            if cb.shape != (red.num_cols,) or rb.shape != (red.num_rows,):
                raise ValueError(
                    f"basis has {cb.shape} columns and {rb.shape} rows, the reduced program "
                    f"has {red.num_cols} and {red.num_rows}"
                )
        out = self._core_result.postsolve(x, y, d, cb, rb)
        return PostsolveResult(
            x=out["x"], y=out["y"], d=out["d"], row_activity=out["row_activity"],
            basis=Basis(out["col_basic"].astype(bool), out["row_basic"].astype(bool)),
            duals_recomputed=out["duals_recomputed"], duals_note=out["duals_note"],
        )


_DEFINED_PASS_BITS = 0x17FF  # every pass bit the library knows


def presolve(
    lp: LP,
    passes: int = DEFAULT_PASSES,
    mode: int = 0,
    scaling: bool = True,
    big_bound: float = 1e30,
) -> PresolveResult:
    """Presolve a linear program.

    Parameters
    ----------
    lp : LP
        The program (not changed).
    passes : int
        Mask of the library's passes (default `DEFAULT_PASSES`, 0x17F):
        0x1 row singletons, 0x2 column singletons, 0x4 row activity,
        0x8 cheap dual, 0x10 dual check, 0x20 bound check, 0x40 duplicates,
        0x80 doubleton rows, 0x100 elimination, 0x200 dependent rows,
        0x400 sparser, 0x1000 rows with a pinned dual.
    mode : int
        Presolve mode 0, 1 or 2.
    scaling : bool
        Scale the reduced program (its values are then in scaled units;
        postsolve maps them back).
    big_bound : float
        Bounds at or beyond this magnitude count as infinite.

    Returns
    -------
    PresolveResult
        ``status`` (with ``reason`` when infeasible or unbounded), the
        library's ``messages``, the ``reduced`` LP, ``col_map``/``row_map``
        into the original, and ``postsolve(x, y, d, basis)``.

    Raises ValueError with the library's message on a malformed program or
    settings (NaN, lower above upper, mode out of range, ...), TypeError on
    arguments of the wrong type.  The GIL is released while the library
    works, so several threads can presolve at once.
    """
    if not isinstance(lp, LP):
        raise TypeError(f"presolve() takes a presolve.LP, got {type(lp).__name__}")
    for name, value in (("passes", passes), ("mode", mode)):
        if isinstance(value, bool) or not isinstance(value, (int, np.integer)):
            raise TypeError(f"{name} must be an integer, got {type(value).__name__}")
    # As on the command line: a negative mask or bits that name no pass are
    # refused (-1 would switch on every bit, the sparser among them).
    if int(passes) < 0 or int(passes) & ~_DEFINED_PASS_BITS:
        raise ValueError(
            f"passes {int(passes):#x}: a negative mask or bits outside {_DEFINED_PASS_BITS:#x} name no pass"
        )
    core = lp._to_core()
    res = _core.presolve(core, int(passes), int(mode), bool(scaling), float(big_bound))
    status = Status(res.status)
    messages = list(res.messages)
    reduced = LP._from_core(res.reduced) if res.has_reduced else None
    return PresolveResult(
        status=status,
        reason=_reason(status, messages, lp),
        messages=messages,
        reduced=reduced,
        col_map=np.asarray(res.col_map, dtype=np.int64),
        row_map=np.asarray(res.row_map, dtype=np.int64),
        original=lp,
        seconds=res.seconds,
        _core_result=res,
    )


from ._check import CheckReport, check_solution  # noqa: E402
from ._linprog import linprog, solve_with_scipy  # noqa: E402  (needs the names above)
