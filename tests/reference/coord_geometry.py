"""Reference geometry of coordination polyhedra and Dirichlet domains,
computed apart from the programs in double precision with gemmi (space-group
operations, cell) and scipy (Qhull).

- `Structure` holds a space group in the setting of a generator file, a cell
  and framework atoms; it snaps a neighbour that a listing prints with five
  decimals to the exact image of its atom.
- `coordination_hull` takes neighbour positions relative to the centre and
  gives the volume and the edges of their convex hull: coplanar hull facets
  are merged into faces; a face's boundary cycle runs through its corners
  and through every neighbour on one of its edges, in order along the edge,
  and leaves out the neighbours strictly inside it. The edges are the pairs
  that follow each other in some cycle. Where "on the edge" against
  "inside", or "on the face" against "off it", is a matter of tolerance, the
  result says so instead of guessing.
- `dirichlet_domain` builds the Voronoi cell of a point among all images of
  the framework atoms (bisecting planes) and gives each face's neighbour,
  area and solid angle seen from the point.

Used by tests/reference/voids_coord_hull_check.py and
tools/coord_hull_reference.py.
"""

import itertools
import math

import gemmi
import numpy as np
from scipy.spatial import ConvexHull, HalfspaceIntersection, QhullError

# A listed fractional coordinate (5 decimals, single precision in kavo95)
# lies this close to the exact image it stands for.
SNAP_TOLERANCE = 2e-5
# Two images of an atom closer than this (fractional, per coordinate) are one
# position, as the programs' duplicate test has it.
SAME_POSITION = 1e-6
# Relative to a face's size (the largest distance between two of its points): a
# neighbour nearer than ON_BOUNDARY to the boundary of a face is on it; one
# farther than INSIDE_FACE lies inside; in between the cycle is ambiguous.
ON_BOUNDARY = 1e-6
INSIDE_FACE = 1e-3
# Relative to the polyhedron's size (the largest distance of a neighbour from
# the centre): a neighbour nearer than ON_PLANE to the plane of a hull face is
# on the face. One farther away but within twice the puckering limit of the
# plane, or within NEAR_PLANE (Angstrom), may be a vertex of that face for the
# programs, or make a plane through it supporting within their tolerance
# (1e-5 of the largest lattice constant): ambiguous.
ON_PLANE = 1e-6
NEAR_PLANE = 0.01


class Structure:
    """Framework atoms in a space group, by gemmi, in the setting of `symbol`."""

    def __init__(self, symbol, cell, atoms):
        self.group = gemmi.SpaceGroup(symbol)
        self.operations = list(self.group.operations())
        self.cell = gemmi.UnitCell(*cell)
        self.orth = np.array(self.cell.orth.mat.tolist())
        self.atoms = dict(atoms)  # symbol -> fractional position

    def cartesian(self, fractional):
        return self.orth @ np.asarray(fractional, dtype=float)

    def orbit(self, position):
        """The distinct images of `position` in the cell, reduced into [0, 1)."""
        images = []
        for op in self.operations:
            image = np.array(op.apply_to_xyz(list(position))) % 1.0
            image[image > 1 - SAME_POSITION] = 0.0
            if not any(np.all(np.minimum(abs(image - known), 1 - abs(image - known))
                              < SAME_POSITION) for known in images):
                images.append(image)
        return images

    def snap(self, symbol, listed):
        """The exact image (operation and lattice translation) of atom `symbol`
        that the listed fractional position stands for."""
        listed = np.asarray(listed, dtype=float)
        for op in self.operations:
            image = np.array(op.apply_to_xyz(list(self.atoms[symbol])))
            image += np.round(listed - image)
            if np.all(abs(image - listed) < SNAP_TOLERANCE):
                return image
        raise ValueError(f"{symbol} {listed}: no image of the atom there")

    def images_near(self, centre, radius):
        """Every image of every atom within `radius` (Angstrom) of the
        fractional position `centre`: (symbol, fractional, Cartesian relative
        to the centre), excluding an image at the centre itself."""
        centre = np.asarray(centre, dtype=float)
        inverse_lengths = np.linalg.norm(np.linalg.inv(self.orth), axis=1)
        reach = [int(math.ceil(radius * inverse_lengths[k])) + 1 for k in range(3)]
        shifts = np.array(list(itertools.product(*(range(-r, r + 1) for r in reach))), float)
        shifts += np.floor(centre)
        found = []
        for symbol, position in self.atoms.items():
            for image in self.orbit(position):
                fractional = image + shifts
                offsets = (fractional - centre) @ self.orth.T
                distances = np.linalg.norm(offsets, axis=1)
                for k in np.flatnonzero((distances > 1e-9) & (distances <= radius)):
                    found.append((symbol, fractional[k], offsets[k]))
        return found


class Hull:
    """The coordination polyhedron of neighbours at `points` (relative to the
    centre) and what stands in the way of comparing it with a listing.

    `problems` holds (kind, detail) pairs; `status` is the first kind, or
    "ok". Kinds: "few" (fewer than 4 neighbours) and "flat" (no volume),
    "plane" (a neighbour near, but not on, the plane of a face), all three
    with no faces computed; "edge" (a neighbour near, but not on, the
    boundary of a face: its cycle is ambiguous), "inside" (a neighbour
    strictly inside the hull, on no face) and "centre" (the centre on or
    outside the hull, while the programs orient every face away from it).
    """

    def __init__(self, problems, volume=0.0, hull_volume=0.0, faces=(), edges=(),
                 on_edges=(), in_faces=()):
        self.problems = list(problems)
        self.status = self.problems[0][0] if self.problems else "ok"
        self.detail = "; ".join(detail for _, detail in self.problems)
        self.volume = volume  # sum over faces of plane distance x area / 3
        self.hull_volume = hull_volume  # Qhull's
        self.faces = list(faces)  # cycles of 1-based neighbour numbers
        self.edges = set(edges)  # (i, j), i < j, 1-based
        self.on_edges = set(on_edges)  # neighbours on an edge of a face, not its corners
        self.in_faces = set(in_faces)  # neighbours strictly inside a face


def _face_cycle(points, members, normal):
    """One face (indices into `points`): its corners, its boundary cycle, its
    area, the members strictly inside it, and those whose place (on the
    boundary or inside) is ambiguous, each with its distance from the
    boundary relative to the face's size."""
    e1 = points[members[1]] - points[members[0]]
    e1 /= np.linalg.norm(e1)
    e2 = np.cross(normal, e1)
    origin = points[members].mean(axis=0)
    flat = {m: np.array([(points[m] - origin) @ e1, (points[m] - origin) @ e2]) for m in members}
    size = max(np.linalg.norm(flat[a] - flat[b]) for a, b in itertools.combinations(members, 2))
    tolerance = ON_BOUNDARY * size

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    # Corners: the monotone chain, dropping a point that lies within the
    # tolerance of the line through its neighbours on the chain.
    ordered = sorted(members, key=lambda m: (flat[m][0], flat[m][1]))

    def chain(sequence):
        kept = []
        for m in sequence:
            while len(kept) >= 2:
                o, a = flat[kept[-2]], flat[kept[-1]]
                base = np.linalg.norm(flat[m] - o)
                if cross(o, a, flat[m]) > tolerance * base:
                    break
                kept.pop()
            kept.append(m)
        return kept

    lower, upper = chain(ordered), chain(reversed(ordered))
    corners = lower[:-1] + upper[:-1]  # counter-clockwise about `normal`
    area = 0.5 * sum(cross(np.zeros(2), flat[a], flat[b])
                     for a, b in zip(corners, corners[1:] + corners[:1]))

    on_edge = {k: [] for k in range(len(corners))}
    inner, ambiguous = [], []
    for m in members:
        if m in corners:
            continue
        best = None
        for k, (a, b) in enumerate(zip(corners, corners[1:] + corners[:1])):
            pa, pb, q = flat[a], flat[b], flat[m]
            direction = pb - pa
            t = np.clip((q - pa) @ direction / (direction @ direction), 0.0, 1.0)
            distance = np.linalg.norm(q - (pa + t * direction))
            if best is None or distance < best[0]:
                best = (distance, k, t)
        distance, k, t = best
        if distance <= tolerance:
            on_edge[k].append((t, m))
        elif distance < INSIDE_FACE * size:
            ambiguous.append((m, distance / size))
        else:
            inner.append(m)
    cycle = []
    for k, corner in enumerate(corners):
        cycle.append(corner)
        cycle += [m for _, m in sorted(on_edge[k])]
    return corners, cycle, area, inner, ambiguous


def coordination_hull(points, puckering_limit):
    """The reference polyhedron of the neighbours at `points` (Angstrom,
    relative to the centre, in listed order); `puckering_limit` in Angstrom
    is the programs' limit for a neighbour to count as a vertex of a face."""
    points = np.asarray(points, dtype=float)
    n = len(points)
    if n < 4:
        return Hull([("few", f"{n} neighbours")])
    size = max(np.linalg.norm(points, axis=1))
    try:
        hull = ConvexHull(points)
    except QhullError:
        return Hull([("flat", "Qhull finds no volume")])
    if hull.volume < 1e-9 * size ** 3:
        return Hull([("flat", f"volume {hull.volume:.3g}")])

    on_plane = ON_PLANE * size
    band = max(2 * puckering_limit, NEAR_PLANE)
    faces = {}  # frozenset of members -> (unit normal, offset)
    for equation in hull.equations:
        normal, offset = equation[:3], equation[3]
        distance = points @ normal + offset  # <= 0 inside
        members = frozenset(np.flatnonzero(abs(distance) < on_plane))
        if members in faces:
            continue
        near = [(i, abs(distance[i])) for i in range(n) if on_plane <= abs(distance[i]) < band]
        if near:
            i, d = near[0]
            return Hull([("plane", f"neighbour {i + 1} lies {d:.2g} A from a face's plane")])
        faces[members] = (normal, offset)

    problems = []
    cycles, edges, volume = [], set(), 0.0
    corners, on_edges, in_faces = set(), set(), set()
    for members, (normal, offset) in faces.items():
        face_corners, cycle, area, inner, ambiguous = _face_cycle(points, sorted(members), normal)
        corners.update(m + 1 for m in face_corners)
        on_edges.update(m + 1 for m in cycle if m not in face_corners)
        in_faces.update(m + 1 for m in inner)
        for m, relative in ambiguous[:1]:
            problems.append(("edge", f"neighbour {m + 1} lies {relative:.2g} (of the face's size) "
                             "from the boundary of a face"))
        volume += -offset * area / 3
        cycles.append([m + 1 for m in cycle])
        for a, b in zip(cycle, cycle[1:] + cycle[:1]):
            edges.add((min(a, b) + 1, max(a, b) + 1))
    if abs(volume - hull.volume) > 1e-9 * max(1.0, hull.volume):
        raise AssertionError(f"faces give {volume}, Qhull {hull.volume}")
    on_faces = set().union(*faces)
    inside = [i + 1 for i in range(n) if i not in on_faces]
    if inside:
        problems.append(("inside", "inside the hull: neighbour " + " ".join(map(str, inside))))
    depth = min(-offset for _, offset in faces.values())
    if depth < on_plane:
        problems.append(("centre", f"the centre lies on or outside the plane of a face "
                         f"({depth:.2g} A inside)"))
    return Hull(problems, volume=volume, hull_volume=hull.volume,
                faces=sorted(cycles, key=sorted), edges=edges,
                on_edges=on_edges - corners, in_faces=in_faces)


def solid_angle(a, b, c):
    """Solid angle of the triangle a, b, c seen from the origin."""
    la, lb, lc = (np.linalg.norm(v) for v in (a, b, c))
    numerator = abs(a @ np.cross(b, c))
    denominator = la * lb * lc + (a @ b) * lc + (a @ c) * lb + (b @ c) * la
    return 2 * math.atan2(numerator, denominator)


class DomainFace:
    def __init__(self, symbol, fractional, offset, area, omega):
        self.symbol = symbol
        self.fractional = fractional
        self.offset = offset  # Cartesian, relative to the centre
        self.distance = float(np.linalg.norm(offset))
        self.area = area
        self.solid_angle = omega


def dirichlet_domain(structure, centre, radius=12.0, min_area=1e-9):
    """The faces of the Dirichlet domain (bisecting planes) of the fractional
    position `centre` among all images of the structure's atoms, by
    decreasing solid angle, and the domain's volume. Faces smaller than
    `min_area` (square Angstrom) are dropped."""
    while True:
        near = structure.images_near(centre, radius)
        offsets = np.array([o for _, _, o in near])
        halfspaces = np.hstack([offsets, -0.5 * (offsets ** 2).sum(axis=1)[:, None]])
        cell = HalfspaceIntersection(halfspaces, np.zeros(3))
        vertices = cell.intersections
        reach = max(np.linalg.norm(vertices, axis=1))
        if 2 * reach < radius - 1e-6:
            break
        radius = 2 * reach + 1.0
    faces = []
    for (symbol, fractional, offset), (a, b) in zip(near, zip(offsets, halfspaces[:, 3])):
        length = np.linalg.norm(a)
        on = vertices[abs(vertices @ a + b) / length < 1e-9 * reach]
        if len(on) < 3:
            continue
        unique = []
        for v in on:
            if not any(np.linalg.norm(v - u) < 1e-9 * reach for u in unique):
                unique.append(v)
        if len(unique) < 3:
            continue
        unique = np.array(unique)
        mid = unique.mean(axis=0)
        normal = a / length
        e1 = unique[0] - mid
        e1 /= np.linalg.norm(e1)
        e2 = np.cross(normal, e1)
        ordered = sorted(unique, key=lambda v: math.atan2((v - mid) @ e2, (v - mid) @ e1))
        area = sum(0.5 * np.linalg.norm(np.cross(p - mid, q - mid))
                   for p, q in zip(ordered, ordered[1:] + ordered[:1]))
        if area < min_area:
            continue
        omega = sum(solid_angle(mid, p, q) for p, q in zip(ordered, ordered[1:] + ordered[:1]))
        faces.append(DomainFace(symbol, fractional, offset, area, omega))
    faces.sort(key=lambda f: -f.solid_angle)
    total = sum(f.solid_angle for f in faces)
    if abs(total - 4 * math.pi) > 1e-7:
        raise AssertionError(f"solid angles sum to {total}, not 4 pi")
    return faces, ConvexHull(vertices).volume
