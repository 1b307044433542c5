// Row rules of postsolve: the value and basis status of a removed row, the
// dual of a forcing row, the dual that a singleton row takes over from its
// column and the dual that a duplicate row takes over from its partner.
#include "postsolve/postsolve_state.h"

namespace presolve {
namespace {

// R1: value of the row; a dependent row sits at its right-hand side, which
// its shift carries folded in.
void setRemovedRowValue(PostsolveState& s, int r) {
  s.basisStatus[s.n + r] = 1;
  if (s.rowStatus[r] == -11) {
    if (s.finiteLower(s.rowLower[r])) {
      s.primal[s.n + r] = s.rowLower[r];
      s.rowShift[r] -= s.rowLower[r];
    } else {
      s.primal[s.n + r] = 0.0;
    }
  } else {
    s.primal[s.n + r] = s.rowActivity[r] - s.rowShift[r];
  }
}

// R2: the forcing row's dual is the extreme ratio of its columns' reduced
// costs in the direction of the multiplier (0 if none has the right sign);
// the columns' reduced costs then lose it.  The column whose ratio gave the
// dual is left with reduced cost 0 and becomes basic in place of the row, so
// that no basic item carries a nonzero dual.
void closeForcingRow(PostsolveState& s, int r, int k) {
  const double mu = s.forcingMultiplier;
  const int end = s.forcingEnd;
  double dual = 0.0;
  int dualColumn = 0;
  for (int p = k + 1; p <= end; ++p) {
    const int j = s.elimList[p];
    const double a = s.isColumnItem(j) ? s.coefficientIn(j, r) : 0.0;
    s.workValues[p - k] = a;
    if (a > s.zeroTol || a < -s.zeroTol) {
      const double ratio = s.reducedCost[j] / a;
      if (mu * ratio > mu * dual) {
        dual = ratio;
        dualColumn = j;
      }
    }
  }
  s.rowDual[r] = dual;
  for (int p = k + 1; p <= end; ++p) {
    const int j = s.elimList[p];
    if (s.isColumnItem(j)) s.reducedCost[j] -= s.workValues[p - k] * dual;
  }
  if (dualColumn != 0) {
    s.basisStatus[dualColumn] = 1;
    s.basisStatus[s.n + r] = 0;
  }
  s.forcingMultiplier = 0.0;
  s.forcingEnd = 0;
}

bool isNonzero(const PostsolveState& s, double value) {
  return value > s.zeroTol || value < -s.zeroTol;
}

bool isAt(double value, double bound) {
  const double gap = value > bound ? value - bound : bound - value;
  return gap <= 1e-9 * (1.0 + (bound < 0.0 ? -bound : bound));
}

// An item not on the stack that the driver did not remove either: it is in
// the reduced problem, so its bounds are the ones the solver saw.
bool survived(const PostsolveState& s, int item) { return s.stackPos[item] == s.elimCount + 1; }

// R3, one side: when the column's reduced cost has the sign that makes this
// side of the row binding, the row takes the reduced cost over as its dual
// and becomes nonbasic in place of the column.
void takeOverReducedCost(PostsolveState& s, int r, int j, double& coefficientSlot,
                         bool wantNegative) {
  const bool signMatches = wantNegative ? s.reducedCost[j] < 0.0 : s.reducedCost[j] > 0.0;
  if (!isNonzero(s, coefficientSlot) || !signMatches) return;
  if (s.basisStatus[j] == 0) {
    s.basisStatus[s.n + r] = 0;
    s.basisStatus[j] = 1;
  }
  if (s.scaled > 0) coefficientSlot /= s.scaleFactor[j];
  s.rowDual[r] = s.reducedCost[j] / coefficientSlot;
  s.reducedCost[j] = 0.0;
}

void undoSingletonRow(PostsolveState& s, int r, int j, int k) {
  const bool setUpper = isNonzero(s, s.rowUpper[r]);
  const bool setLower = isNonzero(s, s.rowLower[r]);
  takeOverReducedCost(s, r, j, s.rowUpper[r], true);
  takeOverReducedCost(s, r, j, s.rowLower[r], false);
  // With a reduced cost of exactly zero neither test above swaps, and the
  // column could stay nonbasic at a bound that exists only through this
  // row, possibly inside its own bounds.  The row is at one of its bounds
  // when the column sits at the bound the row set: always for a column the
  // row fixed (it follows the row on the stack with a fixing code), and for a column whose
  // bound slots still hold its bounds (it survived, or it was fixed later at
  // a value, which leaves that value at one end of its slots) when it sits
  // at the end on a side this row set.  The row then takes the nonbasic
  // place.
  if (s.basisStatus[j] == 0 && s.basisStatus[s.n + r] == 1 && !isNonzero(s, s.reducedCost[j]) &&
      (setUpper || setLower)) {
    const int status = s.colStatus[j];
    const bool fixedByThisRow =
        (status == -3 || status == -8) && k + 1 <= s.elimCount && s.stackPos[j] == k + 1;
    const bool slotsHoldBounds =
        survived(s, j) || status == -3 || status == -6 || status == -7 || status == -8;
    const bool atBoundFromThisRow =
        slotsHoldBounds && ((setUpper && isAt(s.primal[j], s.upper[j])) ||
                            (setLower && isAt(s.primal[j], s.lower[j])));
    if (fixedByThisRow || atBoundFromThisRow) {
      s.basisStatus[s.n + r] = 0;
      s.basisStatus[j] = 1;
    }
  }
  s.rowLower[r] = s.primal[s.n + r];
  s.rowUpper[r] = s.primal[s.n + r];
}

// R4: a duplicate row takes over its partner's dual when the partner's side
// that it tightened is the side the dual says is binding.  In a scaled
// problem the record holds lambda / F[r2] with lambda the ratio of the scaled
// rows; the partner's dual is divided by F[r2] so that the two factors of r2
// cancel and the moved dual is y2 / lambda in the scaled problem.
void undoDuplicateRow(PostsolveState& s, int r, int r2) {
  const double side = s.rowLower[r];
  const bool tightenedLower = side > 0.5 && (side < 1.5 || side > 2.5);
  const bool tightenedUpper = side > 1.5;
  const double partnerDual = s.rowDual[r2];
  const bool movePositive = tightenedLower && partnerDual > 0.0;
  const bool moveNegative = tightenedUpper && partnerDual < 0.0;
  if (movePositive || moveNegative) {
    s.basisStatus[s.n + r] = s.basisStatus[s.n + r2];
    s.basisStatus[s.n + r2] = 1;
    if (s.scaled > 0) {
      s.rowDual[r2] /= s.scaleFactor[s.n + r2];
      s.rowUpper[r] /= s.scaleFactor[s.n + r];
    }
    s.rowDual[r] = s.rowDual[r2] / s.rowUpper[r];
    if (s.scaled > 0) s.rowDual[r] /= s.scaleFactor[s.n + r];
    s.rowDual[r2] = 0.0;
  } else if (s.basisStatus[s.n + r2] == 0 && s.basisStatus[s.n + r] == 1 &&
             !isNonzero(s, partnerDual)) {
    // A partner nonbasic with dual zero at a bound that came from this row:
    // this row is at its own bound and takes the nonbasic place.  A
    // surviving partner's bounds tell which bound it sits at; a partner that
    // left since has only its value in those slots, which settles it only
    // when both of its bounds came from this row.
    const double value = s.primal[s.n + r2];
    const bool atBoundFromThisRow = survived(s, s.n + r2)
                                        ? (tightenedLower && isAt(value, s.rowLower[r2])) ||
                                              (tightenedUpper && isAt(value, s.rowUpper[r2]))
                                        : tightenedLower && tightenedUpper;
    if (atBoundFromThisRow) {
      s.basisStatus[s.n + r] = 0;
      s.basisStatus[s.n + r2] = 1;
    }
  }
  s.rowLower[r] = s.primal[s.n + r];
  s.rowUpper[r] = s.primal[s.n + r];
}

}  // namespace

void undoRowRemoval(PostsolveState& s, int r, int k) {
  setRemovedRowValue(s, r);
  if (s.forcingMultiplier > s.zeroTol || s.forcingMultiplier < -s.zeroTol) closeForcingRow(s, r, k);
  // Composite codes name a partner item; long keeps the arithmetic exact for
  // any status value.
  const long status = s.rowStatus[r];
  const long singletonColumn = -13 - status;
  const long duplicatePartner = -19 - static_cast<long>(s.n) - status;
  if (singletonColumn >= 1 && singletonColumn <= s.n) {
    undoSingletonRow(s, r, static_cast<int>(singletonColumn), k);
  } else if (duplicatePartner >= 1 && duplicatePartner <= s.m) {
    undoDuplicateRow(s, r, static_cast<int>(duplicatePartner));
  }
}

}  // namespace presolve
