#pragma once
#include <vector>

#include "engine/math/Vector3.h"
#include "game/lab/BodyLoft.h"
#include "game/lab/BodyPart.h"

// The whole car body as triangles with smooth normals, each face told its panel and surface: the
// lofted shell with its wheel arches cut out, the front and rear faces, the floor and the arch
// liners. Positions in the car body's frame.
class BodyShell {
public:
    struct Wheel {
        float z = 0;       // axle
        float centre = 0;  // height of the wheel's centre above the ground
        float radius = 0.3f;
    };
    struct Face {
        int v[3] = {0, 0, 0};
        BodyPart part;
    };

    BodyShell(const BodyLoft& loft, const std::vector<Wheel>& wheels);

    const std::vector<engine::Vector3>& vertices() const { return vertices_; }
    const std::vector<engine::Vector3>& normals() const { return normals_; }
    const std::vector<Face>& faces() const { return faces_; }

private:
    int AddVertex(const engine::Vector3& p);
    // Two triangles of a quad (a, b, c, d around), wound to face `outward`; degenerate ones skipped.
    void AddQuad(int a, int b, int c, int d, const engine::Vector3& outward, BodyPart part);
    void BuildShell(const std::vector<Wheel>& wheels);
    void BuildEnd(bool front);
    void BuildFloor();
    void BuildArchLiner(const Wheel& wheel, float side);
    void BuildInterior();
    void ComputeNormals();

    const BodyLoft& loft_;
    std::vector<engine::Vector3> vertices_;
    std::vector<engine::Vector3> normals_;
    std::vector<Face> faces_;
    std::vector<std::vector<int>> rings_;  // shell vertex ids per station
};
