/*
 * Writes small PNG and JSON files into a temporary content folder, loads them by name through
 * Resources, and checks the resulting textures, materials and meshes. Broken files must give null
 * and an error in the log, while an unknown material property only warns. Resources keeps what it
 * has loaded, so the fixture clears that cache around each test and points the content path at its
 * folder before anything is loaded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFile.h"
#include "engine/render/Texture.h"

using namespace engine;
namespace fs = std::filesystem;

// Textures, materials and meshes loaded from a content folder of the test's own.
class RenderAssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        root = fs::temp_directory_path() / ("crumple_render_assets_" + std::to_string(::getpid()));
        fs::create_directories(root / "T");
        Paths::SetContentPath(root);
        Resources::ClearCache();
    }
    void TearDown() override {
        // Cached assets and the content path are let go before the folder they refer to is
        // deleted.
        Resources::ClearCache();
        Paths::SetContentPath({});
        fs::remove_all(root);
    }
    // Takes the path with its extension, while Load is given the name without it. The temporary
    // stream closes at the end of the statement, so the text is on disk before a test loads it.
    void Write(const std::string& rel, const std::string& text) {
        std::ofstream(root / rel) << text;
    }
    fs::path root;
};

TEST_F(RenderAssetTest, PngFilesLoadAsTexturesWithTheirPixels) {
    Texture t(3, 2, Color::black());
    // One red pixel in a corner of an image with unequal sides exposes a flip or swapped axes:
    // upside down, it would turn up at (2, 1).
    t.SetPixel(2, 0, Color(1, 0, 0));
    ASSERT_TRUE(t.SavePNG(root / "T" / "dot.png"));
    auto loaded = Resources::Load<Texture>("T/dot");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->path(), "T/dot");
    EXPECT_EQ(loaded->width(), 3);
    EXPECT_EQ(loaded->GetPixel(2, 0), Color(1, 0, 0));
    EXPECT_EQ(loaded->GetPixel(0, 1), Color::black());
    EXPECT_EQ(loaded->filterMode(), FilterMode::Trilinear) << "image files load mipmapped";
    EXPECT_TRUE(loaded->mipmaps());

    LogCapture log;
    Write("T/broken.png", "not an image");
    EXPECT_FALSE(Resources::Load<Texture>("T/broken"));
    EXPECT_TRUE(log.Contains("broken", LogLevel::Error));
    // Three bytes cannot fill 2 × 2 pixels, so the call is refused before the size changes.
    EXPECT_FALSE(t.SetPixels(2, 2, std::vector<std::uint8_t>(3)));
    EXPECT_EQ(t.width(), 3) << "a bad image leaves the texture as it was";
}

TEST_F(RenderAssetTest, MaterialFilesSetPropertiesKeywordsAndTexturesAndWarnOnUnknownNames) {
    // The material names this texture, so it has to exist before the material is loaded.
    Texture(1, 1, Color::white()).SavePNG(root / "T" / "white.png");
    Write("T/lamp.json", R"({"shader": "Crumple/CarLight", "properties": {"_HeadEmissionColor": "#FF8000",
        "_HeadLightBreak": 1, "_Glossiness": 0.25, "_MainTex": "T/white", "_Bogus": 3},
        "keywords": ["_HeadLight"], "renderQueue": 2100})");
    LogCapture log;
    auto m = Resources::Load<Material>("T/lamp");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->shader()->name(), "Crumple/CarLight");
    // The hex pair 80 is 128, giving 128 / 255 rather than exactly one half.
    EXPECT_EQ(m->GetColor("_HeadEmissionColor"), Color(1, 128.0f / 255.0f, 0));
    EXPECT_EQ(m->GetInt("_HeadLightBreak"), 1);
    EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.25f);
    // Compares pointers: the material and a later Load must share one cached texture.
    EXPECT_EQ(m->GetTexture("_MainTex"), Resources::Load<Texture>("T/white"));
    EXPECT_TRUE(m->IsKeywordEnabled("_HeadLight"));
    EXPECT_EQ(m->renderQueue(), 2100);
    EXPECT_TRUE(log.Contains("_Bogus", LogLevel::Warning));

    Write("T/noshader.json", R"({"properties": {}})");
    EXPECT_FALSE(Resources::Load<Material>("T/noshader"));
    EXPECT_TRUE(log.Contains("names no shader", LogLevel::Error));
}

TEST_F(RenderAssetTest, MeshFilesDescribePrimitivesOrListTheirData) {
    Write("T/crate.json", R"({"primitive": "box", "size": [2, 1, 1]})");
    auto crate = Resources::Load<Mesh>("T/crate");
    ASSERT_TRUE(crate);
    // Six faces with four corners each: corners are not shared between faces, so each face can
    // have its own flat normal.
    EXPECT_EQ(crate->vertexCount(), 24);
    EXPECT_EQ(crate->bounds().size(), Vector3(2, 1, 1));

    Write("T/tri.json", R"({"vertices": [[0, 0, 0], [0, 1, 0], [1, 0, 0]], "triangles": [0, 1, 2]})");
    auto tri = Resources::Load<Mesh>("T/tri");
    ASSERT_TRUE(tri);
    EXPECT_EQ(tri->triangleCount(), 1);
    ASSERT_EQ(tri->normals().size(), 3u) << "normals are made when the file has none";
    // The edges (0, 1, 0) and (1, 0, 0) have the cross product (0, 0, -1), so the winding order
    // decides which side the made normal faces.
    EXPECT_NEAR(tri->normals()[0].z, -1, 1e-5f);

    LogCapture log;
    // Indices 1 and 2 point past the only vertex, so the mesh must be refused.
    Write("T/bad.json", R"({"vertices": [[0, 0, 0]], "triangles": [0, 1, 2]})");
    EXPECT_FALSE(Resources::Load<Mesh>("T/bad"));
    Write("T/odd.json", R"({"primitive": "torus"})");
    EXPECT_FALSE(Resources::Load<Mesh>("T/odd"));
    EXPECT_TRUE(log.Contains("torus", LogLevel::Error));
}

TEST_F(RenderAssetTest, SkinnedMeshFilesKeepEveryListThroughWriteAndLoad) {
    Mesh m;
    m.SetVertices({{0, 0, 0}, {0, 1.25f, 0}, {1, 0, 0.1f}});
    m.SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    m.SetUVs({{0, 0}, {0, 1}, {1, 0}});
    m.SetColors({Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1, 0.5f)});
    // The first vertex follows bone 0 alone; the others are split 0.7 to bone 1 and 0.3 to bone 0,
    // so swapped indices or weights would show.
    BoneWeight a, b;
    a.weight0 = 1;
    b.boneIndex0 = 1;
    b.boneIndex1 = 0;
    b.weight0 = 0.7f;
    b.weight1 = 0.3f;
    m.SetBoneWeights({a, b, b});
    m.SetBindposes({Matrix4x4::identity(), Matrix4x4::Translate({0, -1.25f, 0})});
    m.SetTriangles({0, 1, 2}, 0);
    // A second submesh with the reverse winding shows that the triangle lists stay apart.
    m.SetTriangles({2, 1, 0}, 1);
    Write("T/skin.json", MeshFile::ToJson(m).dump());
    auto back = Resources::Load<Mesh>("T/skin");
    ASSERT_TRUE(back);
    // Comparing JSON covers what ToJson writes, but a list it left out would be absent on both
    // sides. The checks that follow therefore read the loaded mesh directly.
    EXPECT_EQ(MeshFile::ToJson(*back), MeshFile::ToJson(m));
    ASSERT_EQ(back->boneWeights().size(), 3u);
    EXPECT_EQ(back->boneWeights()[1].boneIndex0, 1);
    EXPECT_FLOAT_EQ(back->boneWeights()[1].weight1, 0.3f);
    ASSERT_EQ(back->bindposes().size(), 2u);
    // A matrix written in one element order and read in the other would lose its translation here.
    EXPECT_FLOAT_EQ(back->bindposes()[1].GetPosition().y, -1.25f);
    EXPECT_EQ(back->subMeshCount(), 2);
    EXPECT_FLOAT_EQ(back->colors()[2].a, 0.5f);

    // Weights that do not match the vertices, or name a bone below 0, are refused with the reason.
    LogCapture log;
    // A bone weight is eight numbers, four bone indices and then their four weights; one entry
    // cannot serve three vertices.
    Write("T/few.json", R"({"vertices": [[0, 0, 0], [0, 1, 0], [1, 0, 0]], "boneWeights": [[0, 0, 0, 0, 1, 0, 0, 0]]})");
    EXPECT_FALSE(Resources::Load<Mesh>("T/few"));
    EXPECT_TRUE(log.Contains("1 bone weights for 3 vertices", LogLevel::Error));
    Write("T/neg.json", R"({"vertices": [[0, 0, 0]], "boneWeights": [[-1, 0, 0, 0, 1, 0, 0, 0]]})");
    EXPECT_FALSE(Resources::Load<Mesh>("T/neg"));
    EXPECT_TRUE(log.Contains("bone index is below 0", LogLevel::Error));
    // A bindpose is a 4 × 4 matrix, so three numbers are too few.
    Write("T/short.json", R"({"vertices": [[0, 0, 0]], "bindposes": [[1, 0, 0]]})");
    EXPECT_FALSE(Resources::Load<Mesh>("T/short"));
    EXPECT_TRUE(log.Contains("\"bindposes\" is not 16 numbers", LogLevel::Error));
}
