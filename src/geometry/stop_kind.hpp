#pragma once
// Why a construction cannot go on: a capacity of a table would be exceeded,
// or the structure cannot be processed. The dialogue shows the message of
// each kind.

namespace crystal {

enum class StopKind {
  None,
  AsymmetricUnitFull,   // a 101st atom line
  CellAtomsFull,        // a cell atom beyond 2000
  WrongAtomCount,       // images differ from the Wyckoff multiplicity
  NoTetrahedron,        // no start tetrahedron
  DomainVerticesFull,   // a domain vertex beyond 100
  FaceVerticesFull,     // a face with more than 30 vertices
  FacesFull,            // a face beyond 100
  HullFacesFull,        // a coordination-polyhedron face beyond 100
  HullFaceVerticesFull, // a coordination-polyhedron face with more than 30 vertices
};

}  // namespace crystal
