// What the rope's step works in, between and within its substeps: the constraints as the solve reads
// them, the collision candidates found once per fixed step, and the shapes near the character's end.
// Internal to engine/rope: RopeSimulation keeps it as a private base so its header stays its interface.
#pragma once

#include <vector>

#include "engine/math/vector3.h"
#include "engine/physics/world_shape.h"

namespace pulpline::rope_internal {

struct SolverState {
    // The elements' constraints in element order, rebuilt from the elements: cLinked_ marks an
    // element that shares its first particle with the one before it.
    std::vector<int> cA_, cB_;
    std::vector<float> cRest_, cAlpha_, cLambda_;
    // What the solve reads of an element, per step and side by side: its rest length and the length
    // below which it pushes, both squared, alpha / h^2, wi + wj + alpha / h^2 (0 where neither end
    // can move), and -wi where it shares its first particle with the element before (else 0).
    struct ElementStep {
        float rest = 0.0f, rest2 = 0.0f, limit = 0.0f, limit2 = 0.0f, alphaH = 0.0f, diag = 0.0f;
        float coupling = 0.0f;
    };
    std::vector<ElementStep> cStep_;
    std::vector<unsigned char> cLinked_;
    // One row of the chain's system per element, rebuilt in every iteration.
    struct Row {
        float nx = 0.0f, ny = 0.0f, nz = 0.0f;  // unit direction from the first particle to the second
        float up = 0.0f, dp = 0.0f;             // forward-eliminated coefficients
        int mode = 0;                           // 0 slack, 1 stretched, 2 compressed past its limit
    };
    std::vector<Row> cRows_;
    bool constraintsDirty_ = true;

    // Collision candidates per element, found once per fixed step; the contacts are gathered from
    // them. A sphere's centre and radius are copied out of the registry, so it is tested without
    // touching the handle.
    struct Candidate {
        Vector3 center;
        float radius = 0.0f;
        float reach = 0.0f;  // sphere: radius plus the particle's
        int collider = 0;
        ShapeKind kind = ShapeKind::Sphere;
    };
    std::vector<int> candStart_;
    std::vector<Candidate> cand_;
    // What the collision solve reads, written as the candidates are found: for each element with a
    // free end and a solid candidate near enough to be solved, its solid spheres (centre and reach,
    // side by side) and its other solid shapes (collider ids).
    struct SolveSphere {
        float x = 0.0f, y = 0.0f, z = 0.0f, reach = 0.0f;
    };
    struct SolveElement {
        int a = 0, b = 0;            // its particles
        float wa = 0.0f, wb = 0.0f;  // and their inverse masses
        int spheresBegin = 0, spheresEnd = 0, shapesBegin = 0, shapesEnd = 0;
    };
    std::vector<SolveElement> solveElements_;
    std::vector<SolveSphere> solveSpheres_;
    std::vector<int> solveShapes_;
    // A handle found for a run of particles.
    struct Hit {
        Bounds bounds;
        Vector3 center;
        float radius = 0.0f;
        int id = 0;
        ShapeKind kind = ShapeKind::Sphere;
        bool trigger = false;
    };
    std::vector<Hit> groupHits_;
    // The same hits four to a block, lane by lane, for the tests every element of the run makes of
    // them: four at a time, with no branch per hit.
    using Lanes = float __attribute__((vector_size(16)));
    struct HitBlock {
        Lanes minX, minY, minZ, maxX, maxY, maxZ;  // bounds; an unused lane overlaps nothing
        Lanes x, y, z, radius;                     // a sphere's
        Lanes sphere;                              // 1 for a sphere, 0 for another shape
    };
    std::vector<HitBlock> hitBlocks_;

    // Solid shapes near the character's end after the last step: the strain floor keeps a held end
    // out of them. Copied, so the hold needs no registry and a shape gone since is simply stale.
    std::vector<WorldShape> endShapes_;
};

}  // namespace pulpline::rope_internal
