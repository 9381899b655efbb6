#pragma once
// Capacities of the tables of the construction. They are behaviour: the stop
// messages fire when one of them would be exceeded (the 101st vertex, the
// 2001st cell atom).

namespace crystal {

inline constexpr int MAXASYM = 100;   // atom lines of one structure (cations included)
inline constexpr int MAXCELL = 2000;  // images of the framework atoms in the unit cell
inline constexpr int MAXMULT = 192;   // image slots of the one atom of the path animation
inline constexpr int MAXSYM = 48;     // symmetry operations
inline constexpr int MAXCEN = 16;     // centring vectors, the null vector included
inline constexpr int MAXGEN = 5;      // generators of a generator file
inline constexpr int MAXNB = 200;     // neighbours of one centre
inline constexpr int MAXVERT = 100;   // vertices of one domain
inline constexpr int MAXFACE = 100;   // faces of one domain or coordination polyhedron
inline constexpr int MAXFV = 30;      // vertices of one face
// Entries of a face table: every neighbour across a face of the domain.
// Neighbours whose planes coincide share one face, so there can be more of
// them than faces, but never more than neighbours.
inline constexpr int MAXFACENB = MAXNB;
inline constexpr int MAXTYPE = 100;   // vertex types of one pass
inline constexpr int MAXVOID = 150;   // voids of one pass of the void program

// A search window widened for a domain that reaches beyond the first one:
// translations along one axis, and images of all cell atoms together (their
// visiting order is numbered in 32 bits).
inline constexpr int MAXRANGE = 1000;
inline constexpr double MAXWINDOW = 2e8;

}  // namespace crystal
