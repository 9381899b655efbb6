/*
 * Builds the operations of a space group from its generators, in a fixed order of calls. SetPowers
 * fills each generator's square and power count. ExpandedCount gives the number the caller checks
 * against the table. Expand then multiplies the powers into the SymmetryBlock, and
 * ReduceTranslations brings the translations it leaves unreduced into [0,1). SetLatticeCentring
 * fills the centring vectors on its own.
 */
#include "geometry/space_group.hpp"

namespace crystal {
namespace {

Mat3i Product(const Mat3i& left, const Mat3i& right) {
  Mat3i p{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      p[i][j] = left[i][0] * right[0][j] + left[i][1] * right[1][j] + left[i][2] * right[2][j];
    }
  }
  return p;
}

// r t: for each component the three products summed in order.
template <typename Real>
Fractional<Real> Apply(const Mat3i& r, const Fractional<Real>& t) {
  Fractional<Real> p{};
  for (int i = 0; i < 3; ++i) {
    p[i] = static_cast<Real>(r[i][0]) * t[0] + static_cast<Real>(r[i][1]) * t[1] +
           static_cast<Real>(r[i][2]) * t[2];
  }
  return p;
}

}  // namespace

template <typename Real>
void SetPowers(GeneratorSet<Real>& set) {
  for (int g = 0; g < set.ngen; ++g) {
    Generator<Real>& gen = set.gen[g];
    gen.square = Product(gen.r, gen.r);
    // The square of x -> r x + t is x -> r r x + r t + t, so its translation is t plus r t.
    const Fractional<Real> rt = Apply(gen.r, gen.t);
    for (int i = 0; i < 3; ++i) gen.squareT[i] = gen.t[i] + rt[i];
    bool firstPowerOnly = gen.square[0][0] + gen.square[1][1] + gen.square[2][2] == 3;
    // Only earlier generators are compared, and by rotation alone; the loop stops at the first
    // match.
    for (int h = 0; h < g && !firstPowerOnly; ++h) firstPowerOnly = gen.square == set.gen[h].r;
    gen.ipow = firstPowerOnly ? 1 : 2;
  }
}

template <typename Real>
int ExpandedCount(const GeneratorSet<Real>& set) {
  int count = 1;
  // Each generator multiplies the count by 1 + ipow, because Expand adds ipow copies of the
  // operations held so far: ipow values 1, 1 and 2 give 2 * 2 * 3 = 12.
  for (int g = 0; g < set.ngen; ++g) count *= 1 + set.gen[g].ipow;
  return count;
}

template <typename Real>
void Expand(const GeneratorSet<Real>& set, SymmetryBlock<Real>& block) {
  // nsym restarts at 1, so whatever the block held before is replaced.
  block.rot[0] = Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  block.tra[0] = Fractional<Real>{};
  block.nsym = 1;
  for (int g = 0; g < set.ngen; ++g) {
    const Generator<Real>& gen = set.gen[g];
    // held freezes the count before this generator, so its powers multiply only operations built
    // from earlier generators.
    const int held = block.nsym;
    for (int p = 1; p <= gen.ipow; ++p) {
      const Mat3i& power = p == 1 ? gen.r : gen.square;
      const Fractional<Real>& shift = p == 1 ? gen.t : gen.squareT;
      for (int m = 0; m < held; ++m) {
        const int n = block.nsym++;
        // The power is applied after operation m: the rotation is power rot[m] and the translation
        // power tra[m] + shift, left unreduced.
        block.rot[n] = Product(power, block.rot[m]);
        const Fractional<Real> moved = Apply(power, block.tra[m]);
        for (int i = 0; i < 3; ++i) block.tra[n][i] = moved[i] + shift[i];
      }
    }
  }
}

template <typename Real>
void ReduceTranslations(SymmetryBlock<Real>& block, Real epsTra) {
  for (int m = 0; m < block.nsym; ++m) {
    // Example: -0.25 becomes 0.75, and 1.5 becomes 0.5.
    for (int i = 0; i < 3; ++i) block.tra[m][i] = ReduceTranslation(block.tra[m][i], epsTra);
  }
}

template <typename Real>
bool SetLatticeCentring(char first, SymmetryBlock<Real>& block) {
  const Real half = Real(1) / Real(2);
  const Real third = Real(1) / Real(3);
  const Real twoThirds = Real(2) / Real(3);
  switch (first) {
    case 'P':
    case 'p':
      // cen[0], the null vector, is never written here.
      block.ncen = 1;
      return true;
    case 'A':
    case 'a':
      block.ncen = 2;
      block.cen[1] = {0, half, half};
      return true;
    case 'B':
    case 'b':
      block.ncen = 2;
      block.cen[1] = {half, 0, half};
      return true;
    case 'C':
    case 'c':
      block.ncen = 2;
      block.cen[1] = {half, half, 0};
      return true;
    case 'I':
    case 'i':
      block.ncen = 2;
      block.cen[1] = {half, half, half};
      return true;
    case 'F':
    case 'f':
      block.ncen = 4;
      block.cen[1] = {0, half, half};
      block.cen[2] = {half, 0, half};
      block.cen[3] = {half, half, 0};
      return true;
    case 'R':
    case 'r':
      block.ncen = 3;
      block.cen[1] = {twoThirds, third, third};
      block.cen[2] = {third, twoThirds, twoThirds};
      return true;
    default:
      return false;
  }
}

#define CRYSTAL_SPACE_GROUP_INSTANCES(Real)                                 \
  template void SetPowers<Real>(GeneratorSet<Real>&);                       \
  template int ExpandedCount<Real>(const GeneratorSet<Real>&);              \
  template void Expand<Real>(const GeneratorSet<Real>&, SymmetryBlock<Real>&); \
  template void ReduceTranslations<Real>(SymmetryBlock<Real>&, Real);       \
  template bool SetLatticeCentring<Real>(char, SymmetryBlock<Real>&);
// The templates are defined only in this file, so these explicit instantiations are what other
// files link to.
CRYSTAL_SPACE_GROUP_INSTANCES(float)
CRYSTAL_SPACE_GROUP_INSTANCES(double)
#undef CRYSTAL_SPACE_GROUP_INSTANCES

}  // namespace crystal
