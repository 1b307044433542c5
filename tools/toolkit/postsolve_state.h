// What the postsolver keeps of one presolve.  Internal to the toolkit: the
// C++ API's header only names the class, and the postsolve file
// (postsolve_file.cpp) writes and reads it field by field.
#ifndef PRESOLVE_TOOLS_POSTSOLVE_STATE_H
#define PRESOLVE_TOOLS_POSTSOLVE_STATE_H

#include <memory>
#include <vector>

#include "extended/extended_stage.h"
#include "tools/toolkit/linear_program.h"
#include "tools/toolkit/presolve_api.h"

namespace presolve::toolkit {

// The column storage, statuses, record slots, scale factors and the stack,
// plus the maps of the reduced LP.
class PostsolveState {
 public:
  PresolveParams params{};
  int n = 0, m = 0;
  int elimCount = 0;
  int scaled = 0;
  std::vector<int> colStart, rowIndex, status, colRecord, elimList;
  std::vector<double> colValue, upper, lower, rowShift, cost, scaleFactor;
  std::vector<int> colMap, rowMap;  // reduced -> original, 0-based
  // The reduced LP was handed out in the original's units: recover()
  // rescales the solution first.
  bool originalUnits = false;
  // The original's matrix and costs, kept when the row duals are recomputed
  // from the basis (the sparser was in the mask); empty otherwise.
  bool recomputeDuals = false;
  LinearProgram original;
  // With the extended reductions: round i's link maps solutions of its
  // output onto the reduced LP of the call before it, and the library call
  // that followed the link maps its reduced LP onto the link's output.
  // Postsolve runs them from the last round back to the first.
  struct Round {
    std::unique_ptr<extended::Link> link;  // null for the final scaling call
    Postsolver library;                    // not valid() when no call followed a small last round
  };
  std::vector<Round> rounds;

  size_t bytes() const {
    return sizeof(*this) +
           sizeof(int) * (original.colStart.capacity() + original.rowIndex.capacity()) +
           sizeof(double) * (original.value.capacity() + original.cost.capacity()) +
           sizeof(int) * (colStart.capacity() + rowIndex.capacity() + status.capacity() +
                          colRecord.capacity() + elimList.capacity() + colMap.capacity() +
                          rowMap.capacity()) +
           sizeof(double) * (colValue.capacity() + upper.capacity() + lower.capacity() +
                             rowShift.capacity() + cost.capacity() + scaleFactor.capacity());
  }
};

// Access to a postsolver's state for the postsolve file.
struct PostsolveStateAccess {
  static const PostsolveState* state(const Postsolver& p) { return p.state_.get(); }
  static Postsolver make(std::unique_ptr<PostsolveState> state) {
    Postsolver p;
    p.state_ = std::move(state);
    return p;
  }
};

}  // namespace presolve::toolkit

#endif
