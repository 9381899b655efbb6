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
- `dirichlet_domain` builds the Dirichlet domain of a point among all images
  of the framework atoms, with bisecting planes or, given atomic radii, with
  radical, Carter's or Hoppe's planes, and gives each face's neighbour,
  area and solid angle seen from the point. Where the planes of several
  neighbours are one plane (two atoms on one site; Hoppe's plane through an
  atom of radius 0 midway between two images of an atom of the centre's
  radius), they bound the domain in one face, which holds them all.

Used by tests/reference/voids_coord_hull_check.py,
tests/reference/atoms_domain_check.py and tools/coord_hull_reference.py.
"""

import itertools
import math
import os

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


def check_generator_settings(source, settings):
    """Raises RuntimeError unless each generator file of the data folder
    under `source` holds gemmi's setting of its group: `settings` holds
    (generator file, gemmi symbol) pairs."""
    for generator, symbol in settings:
        with open(os.path.join(source, "data", "rggen", generator)) as f:
            first = f.readline().strip()
        if first != gemmi.SpaceGroup(symbol).xhm():
            raise RuntimeError(f"{generator} holds {first!r}, not {symbol!r}")


class Structure:
    """Framework atoms in a space group, by gemmi, in the setting of `symbol`."""

    def __init__(self, symbol, cell, atoms):
        self.group = gemmi.SpaceGroup(symbol)
        self.operations = list(self.group.operations())
        self._rotations = np.array([op.rot for op in self.operations], float) / gemmi.Op.DEN
        self._translations = np.array([op.tran for op in self.operations], float) / gemmi.Op.DEN
        self.cell = gemmi.UnitCell(*cell)
        self.orth = np.array(self.cell.orth.mat.tolist())
        self.atoms = dict(atoms)  # symbol -> fractional position
        self._orbits = {}  # position -> its distinct images, found once

    def cartesian(self, fractional):
        return self.orth @ np.asarray(fractional, dtype=float)

    def orbit(self, position):
        """The distinct images of `position` in the cell, reduced into [0, 1)."""
        key = tuple(float(v) for v in position)
        if key not in self._orbits:
            images = (self._rotations @ np.asarray(key) + self._translations) % 1.0
            images[images > 1 - SAME_POSITION] = 0.0
            apart = abs(images[:, None, :] - images[None, :, :])
            same = np.all(np.minimum(apart, 1 - apart) < SAME_POSITION, axis=2)
            # The first of each set of coinciding images stands for it.
            first = ~np.any(np.tril(same, -1), axis=1)
            images = images[first]
            images.flags.writeable = False
            self._orbits[key] = images
        return list(self._orbits[key])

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
        to the centre), excluding an image at the centre itself: the
        centre's own, and that of another atom on the same site."""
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


class FaceNeighbour:
    """A neighbour across a face of a Dirichlet domain."""

    def __init__(self, symbol, fractional, offset):
        self.symbol = symbol
        self.fractional = fractional
        self.offset = offset  # Cartesian, relative to the centre
        self.distance = float(np.linalg.norm(offset))


class DomainFace:
    """One face of a Dirichlet domain: its area, its solid angle seen from
    the centre, and every neighbour whose plane is the face's plane, nearest
    first. `symbol`, `fractional`, `offset` and `distance` are those of the
    nearest."""

    def __init__(self, neighbour, area, omega):
        self.neighbours = [neighbour]
        self.area = area
        self.solid_angle = omega

    def add(self, neighbour):
        """Another neighbour whose plane is this face's plane."""
        self.neighbours = sorted(self.neighbours + [neighbour], key=lambda n: n.distance)

    symbol = property(lambda self: self.neighbours[0].symbol)
    fractional = property(lambda self: self.neighbours[0].fractional)
    offset = property(lambda self: self.neighbours[0].offset)
    distance = property(lambda self: self.neighbours[0].distance)


# Plane types, numbered as the programs' question numbers them.
BISECTING, RADICAL, CARTER, HOPPE = 0, 1, 2, 3
PLANE_NAMES = {BISECTING: "bisecting", RADICAL: "radical", CARTER: "Carter's",
               HOPPE: "Hoppe's"}
# A vertex lies on a face's plane within this fraction of the domain's reach.
ON_FACE_PLANE = 1e-9
# Planes farther than this fraction of the reach from all but two vertices
# are passed over before the exact test against ON_FACE_PLANE.
CANDIDATE_PLANE = 1e-6
# Images are searched until those left out have their planes at least this
# far (Angstrom) beyond the farthest vertex.
SEARCH_MARGIN = 5e-7


def plane_distance(plane, d, r1, r2):
    """Distance from the centre (radius r1) of its plane towards a neighbour
    at distance d (radius r2), Angstrom."""
    if plane == BISECTING:
        return d / 2
    if plane == RADICAL:
        return d / 2 + (r1 * r1 - r2 * r2) / (2 * d)
    if plane == CARTER:
        return d / 2 + (r1 - r2) / 2
    if plane == HOPPE:
        return d * r1 / (r1 + r2)
    raise ValueError(f"plane type {plane}")


def _nearest_plane_beyond(plane, radius, r1, r2max):
    """A lower bound of the plane distance of every neighbour farther than
    `radius` whose radius is at most `r2max`: each plane distance grows with
    d, except the radical one of a smaller neighbour, which stays above d/2."""
    if plane == RADICAL:
        return radius / 2 + min(0.0, r1 * r1 - r2max * r2max) / (2 * radius)
    return plane_distance(plane, radius, r1, r2max)


def _radius_reaching(plane, reach, r1, r2max):
    """The smallest search radius whose nearest plane beyond is at `reach`."""
    if plane == BISECTING:
        return 2 * reach
    if plane == RADICAL:
        c = r1 * r1 - r2max * r2max
        return 2 * reach if c >= 0 else reach + math.sqrt(reach * reach - c)
    if plane == CARTER:
        return 2 * reach + (r2max - r1)
    return reach * (r1 + r2max) / r1


def dirichlet_domain(structure, centre, radius=12.0, min_area=1e-9, plane=BISECTING,
                     radii=None, centre_radius=None):
    """The faces of the Dirichlet domain of the fractional position `centre`
    among all images of the structure's atoms, by decreasing solid angle,
    and the domain's volume. Faces smaller than `min_area` (square Angstrom)
    are dropped. Neighbours whose planes are one plane share one face.
    Planes other than bisecting ones need the radius of every atom
    (`radii`, symbol -> Angstrom) and of the centre; every plane must pass
    the centre on the neighbour's side. The search starts with the images
    within `radius` (Angstrom) and widens until no image left out can have
    its plane reach the domain."""
    if plane == BISECTING:
        r1, radius_of = 0.0, (lambda symbol: 0.0)
    else:
        r1, radius_of = centre_radius, radii.__getitem__
    if plane == HOPPE and r1 <= 0:
        raise ValueError(f"Hoppe's planes of a centre of radius {r1} pass through it")
    r2max = max(radius_of(symbol) for symbol in structure.atoms)
    # The planes towards the centre's own images one lattice translation
    # away bound the domain.
    radius = max(radius, 1.01 * max(np.linalg.norm(structure.orth, axis=0)))
    while True:
        near = structure.images_near(centre, radius)
        offsets = np.array([o for _, _, o in near])
        squares = (offsets ** 2).sum(axis=1)
        # The plane towards the neighbour at offset o: o . x = |o| t.
        if plane == BISECTING:
            products = 0.5 * squares
        else:
            products = np.array([math.sqrt(d2) * plane_distance(plane, math.sqrt(d2), r1,
                                                                radius_of(symbol))
                                 for (symbol, _, _), d2 in zip(near, squares)])
        if min(products) <= 0:
            raise ValueError(f"a plane passes on the far side of the centre {centre}")
        halfspaces = np.hstack([offsets, -products[:, None]])
        cell = HalfspaceIntersection(halfspaces, np.zeros(3))
        vertices = cell.intersections
        reach = max(np.linalg.norm(vertices, axis=1))
        if _nearest_plane_beyond(plane, radius, r1, r2max) > reach + SEARCH_MARGIN:
            break
        radius = _radius_reaching(plane, reach + 0.5, r1, r2max)
    # Only planes with three vertices near them can hold a face.
    apart = abs(vertices @ offsets.T + halfspaces[:, 3]) / np.sqrt(squares)
    candidates = set(np.flatnonzero((apart < CANDIDATE_PLANE * reach).sum(axis=0) >= 3))
    faces = []
    planes = []  # (unit normal, distance from the centre) of each face in `faces`
    for k, ((symbol, fractional, offset), (a, b)) in enumerate(zip(near, zip(offsets,
                                                                         halfspaces[:, 3]))):
        if k not in candidates:
            continue
        length = np.linalg.norm(a)
        normal, distance = a / length, -b / length
        neighbour = FaceNeighbour(symbol, fractional, offset)
        # A plane that is the plane of a face found before adds its
        # neighbour to that face.
        same = next((f for f, (n, t) in zip(faces, planes)
                     if np.linalg.norm(n - normal) < ON_FACE_PLANE
                     and abs(t - distance) < ON_FACE_PLANE * reach), None)
        if same is not None:
            same.add(neighbour)
            continue
        on = vertices[abs(vertices @ a + b) / length < ON_FACE_PLANE * reach]
        if len(on) < 3:
            continue
        unique = []
        for v in on:
            if not any(np.linalg.norm(v - u) < ON_FACE_PLANE * reach for u in unique):
                unique.append(v)
        if len(unique) < 3:
            continue
        unique = np.array(unique)
        mid = unique.mean(axis=0)
        e1 = unique[0] - mid
        e1 /= np.linalg.norm(e1)
        e2 = np.cross(normal, e1)
        ordered = sorted(unique, key=lambda v: math.atan2((v - mid) @ e2, (v - mid) @ e1))
        area = sum(0.5 * np.linalg.norm(np.cross(p - mid, q - mid))
                   for p, q in zip(ordered, ordered[1:] + ordered[:1]))
        if area < min_area:
            continue
        omega = sum(solid_angle(mid, p, q) for p, q in zip(ordered, ordered[1:] + ordered[:1]))
        faces.append(DomainFace(neighbour, area, omega))
        planes.append((normal, distance))
    # The faces, one per plane, cover the sphere of directions once.
    faces.sort(key=lambda f: -f.solid_angle)
    total = sum(f.solid_angle for f in faces)
    if abs(total - 4 * math.pi) > 1e-7:
        raise AssertionError(f"solid angles sum to {total}, not 4 pi")
    return faces, ConvexHull(vertices).volume
