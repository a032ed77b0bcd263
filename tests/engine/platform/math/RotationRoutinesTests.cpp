// The four rotation routines the script maths, layout panes, placeables,
// camera and some water and sky shaders share: an angle of 0 leaves the input
// exactly as it was, the w components never change, and output may alias
// input.
#include "engine/platform/math/MatrixBuilders.h"
#include "engine/platform/math/VectorGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vexa::SMatrix44;
using vexa::SVector4;

SMatrix44 Sample()
{
    SMatrix44 m;
    for (int k = 0; k < 16; ++k)
        m.m_afElement[k] = 0.25f * static_cast<float>(k) - 1.5f + (k % 3 == 0 ? 0.125f : 0.0f);
    return m;
}

// R = Rz(g) Ry(b) Rx(a) in column-vector form, written out row by row.
SVector4 EulerZYXOfRow(const SVector4& v, float a, float b, float g)
{
    const float sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b);
    const float sg = std::sin(g), cg = std::cos(g);
    const float r0[3] = {cb * cg, sa * sb * cg - ca * sg, ca * sb * cg + sa * sg};
    const float r1[3] = {cb * sg, sa * sb * sg + ca * cg, ca * sb * sg - sa * cg};
    const float r2[3] = {-sb, sa * cb, ca * cb};
    auto dot = [&](const float* r) { return r[0] * v.x + r[1] * v.y + r[2] * v.z; };
    return {dot(r0), dot(r1), dot(r2), v.w};
}

TEST(RotationRoutines, AngleZeroLeavesMatricesAndVectorsExactlyAsTheyWere)
{
    const SMatrix44 m = Sample();
    SMatrix44 out;
    vexa::RotateMatrixAroundZ(out, m, 0.0f);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(out.m_afElement[k], m.m_afElement[k]) << "around Z, element " << k;
    vexa::RotateMatrixByEulerZYX(out, m, {0, 0, 0, 5});
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(out.m_afElement[k], m.m_afElement[k]) << "Euler, element " << k;

    struct Case { const char* name; void (*rotate)(SVector4&, const SVector4&, float); };
    const Case cases[] = {{"around X", vexa::RotateVectorAroundX}, {"around Z", vexa::RotateVectorAroundZ}};
    for (const Case& c : cases) {
        const SVector4 v{1.75f, -3.5f, 0.3f, 9.0f};
        SVector4 r{};
        c.rotate(r, v, 0.0f);
        EXPECT_EQ(r, v) << c.name;
    }
}

TEST(RotationRoutines, EulerMatchesTheWrittenOutRotationAndKeepsW)
{
    struct Case { float a, b, g; };
    const Case cases[] = {{0.3f, -0.7f, 1.1f}, {-2.5f, 0.2f, -3.0f}, {1.57f, 0.0f, 0.0f}, {0.0f, 1.2f, 0.0f}};
    const SMatrix44 m = Sample();
    for (const Case& c : cases) {
        SMatrix44 out;
        vexa::RotateMatrixByEulerZYX(out, m, {c.a, c.b, c.g, 0});
        for (int r = 0; r < 4; ++r) {
            const SVector4 want = EulerZYXOfRow(m.Row(r), c.a, c.b, c.g);
            EXPECT_NEAR(out.At(r, 0), want.x, 2e-5f) << c.a << " " << c.b << " " << c.g << " row " << r;
            EXPECT_NEAR(out.At(r, 1), want.y, 2e-5f) << c.a << " " << c.b << " " << c.g << " row " << r;
            EXPECT_NEAR(out.At(r, 2), want.z, 2e-5f) << c.a << " " << c.b << " " << c.g << " row " << r;
            EXPECT_EQ(out.At(r, 3), m.At(r, 3)) << "w of row " << r;
        }
    }
}

TEST(RotationRoutines, EulerAboutZAloneEqualsRotationAroundZInPlace)
{
    for (float g : {0.4f, -2.2f, 3.1f}) {
        SMatrix44 viaEuler = Sample();
        SMatrix44 viaZ = Sample();
        // Output and input the same object: the input is read whole first.
        vexa::RotateMatrixByEulerZYX(viaEuler, viaEuler, {0, 0, g, 0});
        vexa::RotateMatrixAroundZ(viaZ, viaZ, g);
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(viaEuler.m_afElement[k], viaZ.m_afElement[k], 1e-6f) << g << ", element " << k;
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(viaZ.At(r, 3), Sample().At(r, 3)) << "w of row " << r;
    }
}

// ComputeSinCos is a polynomial: agreement with the library sine to 5e-5.
TEST(RotationRoutines, VectorRotationsInPlaceKeepW)
{
    SVector4 v{2.0f, 3.0f, 4.0f, -7.0f};
    vexa::RotateVectorAroundX(v, v, 0.5f);
    EXPECT_FLOAT_EQ(v.x, 2.0f);
    EXPECT_NEAR(v.y, 3.0f * std::cos(0.5f) - 4.0f * std::sin(0.5f), 5e-5f);
    EXPECT_NEAR(v.z, 3.0f * std::sin(0.5f) + 4.0f * std::cos(0.5f), 5e-5f);
    EXPECT_EQ(v.w, -7.0f);
    SVector4 u{2.0f, 3.0f, 4.0f, -7.0f};
    vexa::RotateVectorAroundZ(u, u, -1.0f);
    EXPECT_NEAR(u.x, 2.0f * std::cos(-1.0f) - 3.0f * std::sin(-1.0f), 5e-5f);
    EXPECT_NEAR(u.y, 2.0f * std::sin(-1.0f) + 3.0f * std::cos(-1.0f), 5e-5f);
    EXPECT_EQ(u.z, 4.0f);
    EXPECT_EQ(u.w, -7.0f);
}

} // namespace
