#pragma once
// The settings with which a program runs the shared construction: its real
// type (the template parameter of every algorithm), its tolerances and the few
// switches in which the programs differ.
//
//   EPSX    coordinates: cell reduction, duplicate images, right angles, the
//           neighbour window and self test, parallel plane pairs, the first
//           determinant of the start tetrahedron, the coordination cut-off
//           and the solid-angle side cosines; two plane-of-projection
//           vectors whose squared sine is below it count as parallel
//   EPSP    planes: stop rule of the cutting, determinant, validity and
//           coincidence of new vertices, vertices on a plane, star test
//   EPSC    cuts: the later determinants of the start tetrahedron, cut test
//   EPSTRA  translation reduction of the space-group expansion
// All lengths are in the program's length unit (the largest lattice constant
// for the atom and void programs, the path file's unit for the animation).

namespace crystal {

template <typename Real>
struct Settings {
  Real epsX;
  Real epsP;
  Real epsC;
  Real epsTra;
  // Expansion order of additions: rotation products, then the centring vector,
  // then the translation (void program) instead of translation then centring.
  bool centringBeforeTranslation;
  // Lengths divided by the largest lattice constant (and the cell volume
  // computed); false keeps the lengths as given, without a volume.
  bool internalLengthUnit = true;
};

inline constexpr Settings<double> kAtomProgram{1e-7, 1e-9, 1e-9, 1e-15, false, true};
inline constexpr Settings<float> kVoidProgram{1e-6f, 1e-6f, 1e-4f, 1e-7f, true, true};
inline constexpr Settings<double> kAnimationProgram{1e-7, 1e-9, 1e-9, 1e-15, false, false};

// The void program's domains. In single precision the vertices where many
// planes meet come out as clusters some 1e-6 to 1e-5 apart; a cut that keeps
// a vertex up to EPSC beyond a plane while a face takes only the vertices
// within EPSP of its plane then loses corners, and symmetry-equivalent faces
// differ. So the void program builds its domains in double precision from its
// single-precision structure, with its own EPSX and EPSP, and cuts with EPSP
// as well: a vertex either lies on a plane or is cut away by it.
inline constexpr Settings<double> kVoidDomain{1e-6, 1e-6, 1e-6, 1e-7, true, true};

// Tolerance of the coordination polyhedron (both programs), single precision.
inline constexpr float EPSH = 1e-5f;

}  // namespace crystal
