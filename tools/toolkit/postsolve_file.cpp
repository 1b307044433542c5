// The postsolve file: a little-endian binary with a magic, a version, the
// payload's length, the payload and a 64-bit checksum of everything before
// it.  Layout in docs/postsolve_file.md.
#include "tools/toolkit/postsolve_file.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "tools/toolkit/postsolve_state.h"

namespace presolve::toolkit {
namespace {

// Turns the outcome of a presolve into a byte string and back, so that postsolve can run later
// from a file. encodePostsolveFile appends every field through a Writer, then wraps this payload
// in a head and a checksum; decodePostsolveFile checks that frame, reads the fields through a
// Reader and passes them to checkState before it builds a postsolver. The fields carry no tags, so
// the sequence of writes and the sequence of reads must stay identical, writeParams and readParams
// included. fingerprint hashes a whole program through the same Writer, and the two functions at
// the end turn the header into models for solution files.
constexpr char kMagic[8] = {'P', 'R', 'E', 'S', 'O', 'L', 'V', 'E'};
constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// FNV-1a: xor the byte in, then multiply modulo 2^64. Passing an earlier result as `hash`
// continues that hash over more data; empty input returns `hash` unchanged.
uint64_t fnv(const char* data, size_t size, uint64_t hash = kFnvOffset) {
  for (size_t k = 0; k < size; ++k) {
    // Through unsigned char, since a plain char may be signed: byte 0x80 would then be
    // sign-extended and change the upper bits, giving another hash on another platform.
    hash ^= static_cast<unsigned char>(data[k]);
    hash *= kFnvPrime;
  }
  return hash;
}

// Appends values in little-endian order whatever the host's order.
class Writer {
 public:
  void u8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
  void u32(uint32_t v) {
    // Lowest byte first: 0x01020304 is appended as 04 03 02 01.
    for (int k = 0; k < 4; ++k) u8(static_cast<uint8_t>(v >> (8 * k)));
  }
  void u64(uint64_t v) {
    for (int k = 0; k < 8; ++k) u8(static_cast<uint8_t>(v >> (8 * k)));
  }
  // Negative values go out as their two's complement pattern, so -1 is four bytes FF, and
  // Reader::i32 turns it back.
  void i32(int v) { u32(static_cast<uint32_t>(v)); }
  // Copies the bit pattern rather than a decimal text, so infinities and the sign of zero come
  // back exactly.
  void f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u64(bits);
  }
  // The length goes first, so a text may hold any byte, and an empty one still takes eight bytes;
  // Reader::texts counts on that minimum.
  void text(const std::string& s) {
    u64(s.size());
    bytes_.append(s);
  }
  void ints(const std::vector<int>& v) {
    u64(v.size());
    for (int x : v) i32(x);
  }
  void reals(const std::vector<double>& v) {
    u64(v.size());
    for (double x : v) f64(x);
  }
  void texts(const std::vector<std::string>& v) {
    u64(v.size());
    for (const std::string& s : v) text(s);
  }
  // Adds no length: meant for the magic, whose size is fixed, and for the payload, whose length
  // the head already gives.
  void raw(const char* data, size_t size) { bytes_.append(data, size); }
  // Not const, so that encodePostsolveFile can move the finished buffer out instead of copying it.
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

// Reads what Writer wrote, from the bytes begin up to but excluding end. Every read is checked
// through need or count before pos_ moves, so pos_ never passes end_ and end_ - pos_ cannot wrap
// around. It keeps references to both strings, which must outlive it.
class Reader {
 public:
  Reader(const std::string& bytes, size_t begin, size_t end, const std::string& where)
      : bytes_(bytes), pos_(begin), end_(end), where_(where) {}
  uint8_t u8() {
    need(1);
    return static_cast<uint8_t>(bytes_[pos_++]);
  }
  uint32_t u32() {
    uint32_t v = 0;
    // Widened before the shift: a uint8_t would be promoted to int, and a byte of 128 or more
    // shifted by 24 does not fit there.
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(u8()) << (8 * k);
    return v;
  }
  uint64_t u64() {
    uint64_t v = 0;
    for (int k = 0; k < 8; ++k) v |= static_cast<uint64_t>(u8()) << (8 * k);
    return v;
  }
  int i32() { return static_cast<int>(u32()); }
  double f64() {
    const uint64_t bits = u64();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  // Reads an element count and refuses one that the remaining bytes cannot hold, before the caller
  // allocates anything. Dividing the rest avoids the overflow that n * elementSize could have:
  // with 20 bytes left and elements of 8, a count of 2 passes and 3 is refused.
  size_t count(size_t elementSize) {
    const uint64_t n = u64();
    if (elementSize > 0 && n > (end_ - pos_) / elementSize) corrupt("a length beyond the file");
    return static_cast<size_t>(n);
  }
  std::string text() {
    const size_t n = count(1);
    std::string s = bytes_.substr(pos_, n);
    pos_ += n;
    return s;
  }
  std::vector<int> ints() {
    std::vector<int> v(count(4));
    for (int& x : v) x = i32();
    return v;
  }
  std::vector<double> reals() {
    std::vector<double> v(count(8));
    for (double& x : v) x = f64();
    return v;
  }
  std::vector<std::string> texts() {
    // Eight is the least a text can take, its length field alone; text() then checks each one's
    // own characters.
    std::vector<std::string> v(count(8));
    for (std::string& s : v) s = text();
    return v;
  }
  bool atEnd() const { return pos_ == end_; }
  [[noreturn]] void corrupt(const std::string& what) const {
    throw std::runtime_error(where_ + ": corrupted postsolve file (" + what + ")");
  }

 private:
  void need(size_t n) const {
    if (end_ - pos_ < n) corrupt("its payload ends early");
  }
  const std::string& bytes_;
  size_t pos_, end_;
  const std::string& where_;
};

// The numeric fields of the parameter block, in declaration order (the
// message buffer and callback are the host's and not kept).
void writeParams(Writer& w, const PresolveParams& p) {
  for (int v :
       {p.numCols, p.numRows, p.numTotal, p.numNonzeros, p.numAggregated, p.rowFileCapacity})
    w.i32(v);
  for (double v : {p.fixTol, p.zeroTol, p.bigBound, p.infBound}) w.f64(v);
  w.i32(p.scaleIterations);
  w.i32(p.scaleMethod);
  w.f64(p.scaleDropTol);
  w.i32(p.passMask);
  w.i32(p.maxRounds);
  w.i32(p.presolveMode);
  for (double v : {p.feasTol, p.impliedCap, p.dualCap, p.relPivotTol, p.absPivotTol, p.fillLimit,
                   p.depZeroTol})
    w.f64(v);
  w.i32(p.dualSweeps);
  w.i32(p.boundSweeps);
  w.f64(p.depRhsTol);
  w.f64(p.depDropTol);
  w.i32(p.printLevel);
}

PresolveParams readParams(Reader& r) {
  // Value-initialised, so that fields the file does not hold start from zero instead of garbage.
  PresolveParams p{};
  for (int* v :
       {&p.numCols, &p.numRows, &p.numTotal, &p.numNonzeros, &p.numAggregated, &p.rowFileCapacity})
    *v = r.i32();
  for (double* v : {&p.fixTol, &p.zeroTol, &p.bigBound, &p.infBound}) *v = r.f64();
  p.scaleIterations = r.i32();
  p.scaleMethod = r.i32();
  p.scaleDropTol = r.f64();
  p.passMask = r.i32();
  p.maxRounds = r.i32();
  p.presolveMode = r.i32();
  for (double* v : {&p.feasTol, &p.impliedCap, &p.dualCap, &p.relPivotTol, &p.absPivotTol,
                    &p.fillLimit, &p.depZeroTol})
    *v = r.f64();
  p.dualSweeps = r.i32();
  p.boundSweeps = r.i32();
  p.depRhsTol = r.f64();
  p.depDropTol = r.f64();
  p.printLevel = r.i32();
  // A function address from the writing process means nothing in the reading one.
  p.messageCallback = nullptr;
  return p;
}

// Gives exactly `count` names, taking the default from `lp` where the list is short: with two
// names for three columns, the third is lp.colName(2). checkState later relies on a full list.
std::vector<std::string> allNames(int count, const std::vector<std::string>& names,
                                  const LinearProgram& lp, bool cols) {
  std::vector<std::string> out(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k)
    out[k] = k < static_cast<int>(names.size()) ? names[k] : cols ? lp.colName(k) : lp.rowName(k);
  return out;
}

// The sizes postsolve relies on; a file that passed the checksum but was
// written inconsistently (or crafted) is refused here instead of reaching
// kt_pstsol.
void checkState(const PostsolveState& s, const PostsolveFileHeader& h, const Reader& r) {
  // kt_pstsol takes the dimensions from the parameter block.
  if (s.n < 0 || s.m < 0 || s.n != h.originalCols || s.m != h.originalRows ||
      s.params.numCols != s.n || s.params.numRows != s.m)
    r.corrupt("dimensions disagree");
  // The state's arrays keep at least one element even for a model without rows or columns: with n
  // = 0 and m = 0, items is 1 and colStart has two entries. The cast comes before the sum, so n +
  // m cannot overflow an int.
  const size_t items = std::max<size_t>(static_cast<size_t>(s.n) + s.m, 1);
  const size_t cols = std::max<size_t>(static_cast<size_t>(s.n), 1);
  const size_t rows = std::max<size_t>(static_cast<size_t>(s.m), 1);
  // Status, bounds and scale factors are held for columns and rows together, the others for one
  // kind only. The length of colStart is settled here, before colStart[s.n] is read below.
  if (s.status.size() != items || s.upper.size() != items || s.lower.size() != items ||
      s.scaleFactor.size() != items || s.cost.size() != cols || s.colRecord.size() != cols ||
      s.rowShift.size() != rows || s.colStart.size() != cols + 1)
    r.corrupt("array lengths disagree with the dimensions");
  // Column starts count from 1, so the last one minus 1 is the number of entries: columns of 3 and
  // 2 entries have starts 1, 4, 6, and 6 - 1 = 5.
  if (s.rowIndex.size() != s.colValue.size() || s.colStart[s.n] < 1 ||
      static_cast<size_t>(s.colStart[s.n] - 1) != s.rowIndex.size())
    r.corrupt("column storage inconsistent");
  // Starts that never fall, with the last one already tied to the entry count, keep each column's
  // range inside rowIndex. Equal neighbours are an empty column.
  for (int j = 0; j < s.n; ++j)
    if (s.colStart[j] < 1 || s.colStart[j] > s.colStart[j + 1]) r.corrupt("column starts");
  for (int i : s.rowIndex)
    if (i < 1 || i > s.m) r.corrupt("row index out of range");
  // The list may be longer than elimCount; only its first elimCount entries are in use and
  // checked.
  if (s.elimCount < 0 || static_cast<size_t>(s.elimCount) > s.elimList.size())
    r.corrupt("elimination list");
  // Entries count from 1 and run over columns and rows together.
  for (int k = 0; k < s.elimCount; ++k)
    if (s.elimList[k] < 1 || static_cast<size_t>(s.elimList[k]) > items)
      r.corrupt("elimination list entry out of range");
  // A negative reduced size turns into a huge size_t here, so it matches no array length and is
  // refused too.
  if (s.colMap.size() != static_cast<size_t>(h.reducedCols) ||
      s.rowMap.size() != static_cast<size_t>(h.reducedRows) ||
      h.reducedColNames.size() != s.colMap.size() || h.reducedRowNames.size() != s.rowMap.size() ||
      h.originalColNames.size() != static_cast<size_t>(s.n) ||
      h.originalRowNames.size() != static_cast<size_t>(s.m) ||
      h.originalColLower.size() != static_cast<size_t>(s.n) ||
      h.originalColUpper.size() != static_cast<size_t>(s.n) ||
      h.originalCost.size() != static_cast<size_t>(s.n) ||
      h.originalRowLower.size() != static_cast<size_t>(s.m) ||
      h.originalRowUpper.size() != static_cast<size_t>(s.m))
    r.corrupt("maps or names disagree with the dimensions");
  if (h.splitRows.size() != h.splitRowNames.size()) r.corrupt("split rows");
  for (int i : h.splitRows)
    if (i < 0 || i >= h.reducedRows) r.corrupt("split row out of range");
  // Unlike rowIndex and elimList, the maps count from 0: entry k is the original column of reduced
  // column k.
  for (int j : s.colMap)
    if (j < 0 || j >= s.n) r.corrupt("column map out of range");
  for (int i : s.rowMap)
    if (i < 0 || i >= s.m) r.corrupt("row map out of range");
  // The kept matrix counts from 0, so its last start equals the entry count itself. Without
  // recomputeDuals the file holds no such matrix and there is nothing to check.
  if (s.recomputeDuals) {
    const LinearProgram& o = s.original;
    if (o.numCols != s.n || o.numRows != s.m || o.colStart.size() != cols + 1 ||
        o.cost.size() != static_cast<size_t>(s.n) || o.rowIndex.size() != o.value.size() ||
        o.colStart[s.n] != static_cast<int>(o.value.size()))
      r.corrupt("kept original matrix");
    // The basis solve walks these columns: starts must rise from 0.
    if (o.colStart[0] != 0) r.corrupt("kept original matrix");
    for (int j = 0; j < s.n; ++j)
      if (o.colStart[j] > o.colStart[j + 1]) r.corrupt("kept original matrix");
    for (int i : o.rowIndex)
      if (i < 0 || i >= s.m) r.corrupt("kept original matrix");
  }
}

}  // namespace

// Hashes the serialised program, so the result does not depend on the host's byte order. Array
// lengths are hashed as well, which keeps {1}, {2, 3} apart from {1, 2}, {3}. The order of rows,
// columns and entries counts; lp.name does not.
uint64_t fingerprint(const LinearProgram& lp) {
  Writer w;
  // -0 and +0 are the same number here (a file without an objective
  // constant reads back as -0).
  auto reals = [&w](const std::vector<double>& v) {
    w.u64(v.size());
    // -0.0 == 0.0 holds, so both zeros are written as +0.
    for (double x : v) w.f64(x == 0.0 ? 0.0 : x);
  };
  w.i32(lp.numRows);
  w.i32(lp.numCols);
  w.ints(lp.colStart);
  w.ints(lp.rowIndex);
  reals(lp.value);
  reals(lp.colLower);
  reals(lp.colUpper);
  reals(lp.cost);
  reals(lp.rowLower);
  reals(lp.rowUpper);
  w.f64(lp.objOffset == 0.0 ? 0.0 : lp.objOffset);
  w.u8(lp.maximize ? 1 : 0);
  // No marks and all-zero marks, absent names and the default ones, are the
  // same program (a program read back from a file has both).
  for (int j = 0; j < lp.numCols; ++j)
    w.u8(static_cast<size_t>(j) < lp.isInteger.size() && lp.isInteger[j] != 0 ? 1 : 0);
  for (int j = 0; j < lp.numCols; ++j) w.text(lp.colName(j));
  for (int r = 0; r < lp.numRows; ++r) w.text(lp.rowName(r));
  return fnv(w.bytes().data(), w.bytes().size());
}

// Needs an outcome with a reduced problem and a postsolver state, and throws std::logic_error
// otherwise. The payload is built in a Writer of its own because its length must stand in front of
// it.
std::string encodePostsolveFile(const LinearProgram& original, const PresolveOutcome& outcome,
                                const SplitRows& split) {
  const PostsolveState* s = PostsolveStateAccess::state(outcome.postsolver);
  if (s == nullptr || !outcome.hasReducedProblem())
    throw std::logic_error("no reduced problem to write a postsolve file for");
  // The file holds one library call's record; the extended reductions chain
  // several calls with records of their own.
  if (!s->rounds.empty())
    throw std::runtime_error(
        "a postsolve file cannot hold the record of the extended reductions yet: presolve "
        "without them (another preset) to write one");
  const LinearProgram& red = outcome.reduced;
  Writer p;
  p.text(original.name);
  p.u8(original.maximize ? 1 : 0);
  p.f64(original.objOffset);
  p.f64(red.objOffset);
  // Lets a reader of the file tell whether a model at hand is the one presolved; decoding only
  // passes both values on in the header.
  p.u64(fingerprint(original));
  p.u64(fingerprint(red));
  p.i32(original.numRows);
  p.i32(original.numCols);
  p.i32(red.numRows);
  p.i32(red.numCols);
  p.texts(allNames(original.numCols, original.colNames, original, true));
  p.texts(allNames(original.numRows, original.rowNames, original, false));
  p.texts(allNames(red.numCols, red.colNames, red, true));
  p.texts(allNames(red.numRows, red.rowNames, red, false));
  for (const std::vector<double>* v : {&original.colLower, &original.colUpper, &original.rowLower,
                                       &original.rowUpper, &original.cost})
    p.reals(*v);
  p.ints(split.rows);
  p.texts(split.names);
  writeParams(p, s->params);
  p.i32(s->n);
  p.i32(s->m);
  p.i32(s->elimCount);
  p.i32(s->scaled);
  p.u8(s->originalUnits ? 1 : 0);
  p.u8(s->recomputeDuals ? 1 : 0);
  for (const std::vector<int>* v : {&s->colStart, &s->rowIndex, &s->status, &s->colRecord,
                                    &s->elimList, &s->colMap, &s->rowMap})
    p.ints(*v);
  for (const std::vector<double>* v :
       {&s->colValue, &s->upper, &s->lower, &s->rowShift, &s->cost, &s->scaleFactor})
    p.reals(*v);
  // The flag was written above, ahead of the arrays, so the reader knows whether this block
  // follows. Only the matrix and the costs are kept here, as the bounds are already in the header
  // part.
  if (s->recomputeDuals) {
    p.i32(s->original.numRows);
    p.i32(s->original.numCols);
    p.ints(s->original.colStart);
    p.ints(s->original.rowIndex);
    p.reals(s->original.value);
    p.reals(s->original.cost);
  }
  Writer file;
  file.raw(kMagic, sizeof kMagic);
  file.u32(kPostsolveFileVersion);
  // Four zero bytes that the reader skips; they bring the head to 8 + 4 + 4 + 8 = 24 bytes.
  file.u32(0);
  file.u64(p.bytes().size());
  file.raw(p.bytes().data(), p.bytes().size());
  // The hash is computed before u64 appends it, so it covers the head and the payload but not
  // itself.
  file.u64(fnv(file.bytes().data(), file.bytes().size()));
  return std::move(file.bytes());
}

// Checks from the outside in: magic, least size, version, length, checksum, then the fields and
// their consistency. `where` only names the source in error messages.
PostsolveFile decodePostsolveFile(const std::string& bytes, const std::string& where) {
  constexpr size_t kHead = sizeof kMagic + 4 + 4 + 8;
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    throw std::runtime_error(where + ": not a postsolve file (it does not begin with " +
                             std::string(kMagic, sizeof kMagic) + ")");
  // Head and checksum take 32 bytes even with no payload. Passing this test also keeps the
  // subtraction in the length check below from wrapping.
  if (bytes.size() < kHead + 8)
    throw std::runtime_error(where + ": truncated postsolve file (" + std::to_string(bytes.size()) +
                             " bytes)");
  Reader head(bytes, sizeof kMagic, kHead, where);
  const uint32_t version = head.u32();
  // Tested before the length and checksum, so a file of another version is reported as such and
  // not as corrupted.
  if (version != kPostsolveFileVersion)
    throw std::runtime_error(where + ": postsolve file of version " + std::to_string(version) +
                             ", this program reads version " +
                             std::to_string(kPostsolveFileVersion));
  head.u32();
  const uint64_t length = head.u64();
  // The announced length must match exactly: a file of 100 bytes has to announce 68.
  if (length != bytes.size() - kHead - 8)
    throw std::runtime_error(where + ": truncated or extended postsolve file (payload of " +
                             std::to_string(length) + " bytes announced, " +
                             std::to_string(bytes.size() - kHead - 8) + " present)");
  const size_t end = kHead + static_cast<size_t>(length);
  Reader tail(bytes, end, end + 8, where);
  if (tail.u64() != fnv(bytes.data(), end))
    throw std::runtime_error(where + ": corrupted postsolve file (checksum mismatch)");

  // Ends before the checksum, so a wrong length inside the payload cannot make a field run into
  // it.
  Reader r(bytes, kHead, end, where);
  PostsolveFile out;
  PostsolveFileHeader& h = out.header;
  h.problem = r.text();
  h.maximize = r.u8() != 0;
  h.originalOffset = r.f64();
  h.reducedOffset = r.f64();
  h.originalFingerprint = r.u64();
  h.reducedFingerprint = r.u64();
  h.originalRows = r.i32();
  h.originalCols = r.i32();
  h.reducedRows = r.i32();
  h.reducedCols = r.i32();
  h.originalColNames = r.texts();
  h.originalRowNames = r.texts();
  h.reducedColNames = r.texts();
  h.reducedRowNames = r.texts();
  for (std::vector<double>* v : {&h.originalColLower, &h.originalColUpper, &h.originalRowLower,
                                 &h.originalRowUpper, &h.originalCost})
    *v = r.reals();
  h.splitRows = r.ints();
  h.splitRowNames = r.texts();
  auto s = std::make_unique<PostsolveState>();
  s->params = readParams(r);
  s->n = r.i32();
  s->m = r.i32();
  s->elimCount = r.i32();
  s->scaled = r.i32();
  s->originalUnits = r.u8() != 0;
  s->recomputeDuals = r.u8() != 0;
  for (std::vector<int>* v : {&s->colStart, &s->rowIndex, &s->status, &s->colRecord, &s->elimList,
                              &s->colMap, &s->rowMap})
    *v = r.ints();
  for (std::vector<double>* v :
       {&s->colValue, &s->upper, &s->lower, &s->rowShift, &s->cost, &s->scaleFactor})
    *v = r.reals();
  // Must mirror the condition in encodePostsolveFile; without the flag, `original` stays as
  // default-constructed.
  if (s->recomputeDuals) {
    s->original.numRows = r.i32();
    s->original.numCols = r.i32();
    s->original.colStart = r.ints();
    s->original.rowIndex = r.ints();
    s->original.value = r.reals();
    s->original.cost = r.reals();
  }
  // Leftover bytes mean that the fields were not read as they were written, even if each single
  // read succeeded.
  if (!r.atEnd()) r.corrupt("bytes after the last field");
  // Has to come before the state is moved into the postsolver, which then owns it.
  checkState(*s, h, r);
  out.postsolver = PostsolveStateAccess::make(std::move(s));
  return out;
}

void writePostsolveFile(const std::string& path, const LinearProgram& original,
                        const PresolveOutcome& outcome, const SplitRows& split) {
  // Encoded before the file is opened: if that throws, an existing file at `path` is not
  // truncated.
  const std::string bytes = encodePostsolveFile(original, outcome, split);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a full disk may show only now; the test after it also catches a
  // failed open or write.
  file.close();
  if (!file) throw std::runtime_error(path + ": cannot write the postsolve file");
}

PostsolveFile readPostsolveFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error(path + ": cannot open the postsolve file");
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) throw std::runtime_error(path + ": cannot read the postsolve file");
  return decodePostsolveFile(bytes, path);
}

// Describes solutions of the reduced problem. The bounds are not filled, since the header holds
// them for the original only.
SolutionModel reducedSolutionModel(const PostsolveFileHeader& h) {
  SolutionModel m;
  m.colNames = h.reducedColNames;
  m.rowNames = h.reducedRowNames;
  // Split rows follow the reduced ones: with 3 reduced rows and 2 split names, rows 3 and 4 are
  // the split ones, in the order of splitRows.
  m.rowNames.insert(m.rowNames.end(), h.splitRowNames.begin(), h.splitRowNames.end());
  m.maximize = h.maximize;
  return m;
}

// Unlike the reduced model, this one also gets column and row bounds, which the file carries so
// that the original model need not be read again for them.
SolutionModel originalSolutionModel(const PostsolveFileHeader& h) {
  SolutionModel m;
  m.colNames = h.originalColNames;
  m.rowNames = h.originalRowNames;
  m.colLower = h.originalColLower;
  m.colUpper = h.originalColUpper;
  m.rowLower = h.originalRowLower;
  m.rowUpper = h.originalRowUpper;
  m.maximize = h.maximize;
  return m;
}

}  // namespace presolve::toolkit
