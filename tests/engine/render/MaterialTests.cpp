/*
 * Checks that a material layers its own values over its shader's defaults, that copies share no
 * state, and that renderers copy shared materials only when asked for their own. Reads try the set
 * value, then the shader's default, then zero or null. Keywords are kept by name, while the
 * variant mask is worked out from those the shader knows.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "support/EngineFixture.h"

using namespace engine;

TEST(MaterialTest, UnsetPropertiesReadAsShaderDefaultsAndSetOnesOverride) {
    Material m("Crumple/Glass");
    EXPECT_EQ(m.GetInt("_CrackedGlass"), 0);
    EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.95f);
    // True although nothing was set on this material: a declared property counts.
    EXPECT_TRUE(m.HasProperty("_BrokenGlass"));
    EXPECT_FALSE(m.HasProperty("_EmissionColor"));
    m.SetInt("_CrackedGlass", 1);
    EXPECT_EQ(m.GetInt("_CrackedGlass"), 1);
    // Set through the numeric id and read back by name, so both must lead to the same entry.
    m.SetColor(Shader::PropertyToID("_Color"), Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(m.GetColor("_Color"), Color(0.1f, 0.2f, 0.3f, 0.4f));
    // A property the shader lacks still keeps its value (as the contract allows probing).
    m.SetFloat("_Unknown", 2.5f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Unknown"), 2.5f);
    EXPECT_FLOAT_EQ(m.GetFloat("_NeverSet"), 0.0f);
    EXPECT_EQ(m.GetTexture("_NoSuchTexture"), nullptr);
    EXPECT_EQ(Material("Crumple/Lit").GetTexture("_MainTex"), Texture::white());
}

TEST(MaterialTest, CopiesAreIndependentInPropertiesAndKeywords) {
    Material original("Crumple/CarLight");
    original.SetColor("_HeadEmissionColor", Color::red());
    original.EnableKeyword("_HeadLight");
    auto copy = Material::Instantiate(original);
    EXPECT_EQ(copy->name(), "Crumple/CarLight (Instance)");
    EXPECT_EQ(copy->GetColor("_HeadEmissionColor"), Color::red());
    EXPECT_TRUE(copy->IsKeywordEnabled("_HeadLight"));

    copy->SetInt("_HeadLightBreak", 1);
    copy->DisableKeyword("_HeadLight");
    copy->EnableKeyword("_BrakeLight");
    copy->SetColor("_HeadEmissionColor", Color::blue());
    EXPECT_EQ(original.GetInt("_HeadLightBreak"), 0);
    EXPECT_TRUE(original.IsKeywordEnabled("_HeadLight"));
    EXPECT_FALSE(original.IsKeywordEnabled("_BrakeLight"));
    EXPECT_EQ(original.GetColor("_HeadEmissionColor"), Color::red());
    EXPECT_EQ(copy->shaderKeywords(), (std::vector<std::string>{"_BrakeLight"}));
}

TEST(MaterialTest, VariantMaskHasOnlyKeywordsTheShaderCompiles) {
    Material m("Crumple/CarLight");
    m.EnableKeyword("_Reverse");
    m.EnableKeyword("SOMETHING_ELSE");
    const int bit = m.shader()->KeywordBit(Shader::PropertyToID("_Reverse"));
    // A keyword the shader lacks gives a negative bit, and shifting by that would be undefined, so
    // the test has to stop here.
    ASSERT_GE(bit, 0);
    // The mask has one bit per known keyword: for bit 2 it would be 4. SOMETHING_ELSE stays
    // enabled but adds nothing.
    EXPECT_EQ(m.variantMask(), 1u << bit);
    m.DisableKeyword("_Reverse");
    EXPECT_EQ(m.variantMask(), 0u);
    EXPECT_TRUE(m.IsKeywordEnabled("SOMETHING_ELSE"));
}

TEST(MaterialTest, UnknownShaderIsLoggedAndFallsBackToLit) {
    LogCapture log;
    Material m("No/Such");
    EXPECT_TRUE(log.Contains("No/Such", LogLevel::Error));
    // ASSERT stops the test before the next line would dereference a null shader.
    ASSERT_TRUE(m.shader());
    EXPECT_EQ(m.shader()->name(), "Crumple/Lit");
}

class RendererMaterialsTest : public EngineFixture {};

TEST_F(RendererMaterialsTest, OwnMaterialsAreCopiedOnceAndSharedOnesStayShared) {
    auto shared = std::make_shared<Material>("Crumple/CarPaint");
    SceneObject* a = SceneObject::Create("a");
    SceneObject* b = SceneObject::Create("b");
    auto* ra = a->AddComponent<MeshRenderer>();
    auto* rb = b->AddComponent<MeshRenderer>();
    // The null slot must survive copying as null, so that slot numbers do not shift.
    ra->SetSharedMaterials({shared, nullptr});
    rb->SetSharedMaterials({shared});

    const auto own = ra->GetMaterials();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_NE(own[0], shared);
    EXPECT_EQ(own[1], nullptr);
    EXPECT_EQ(ra->GetMaterials()[0], own[0]) << "a second call makes no second copy";
    own[0]->SetColor(Color::green());
    EXPECT_NE(shared->color(), Color::green());
    EXPECT_EQ(rb->sharedMaterial(), shared);

    // Copy one slot and write the list back: the slot stays this renderer's own.
    auto list = rb->sharedMaterials();
    auto mine = Material::Instantiate(*list[0]);
    list[0] = mine;
    rb->SetMaterials(list);
    // Materials handed to SetMaterials count as the renderer's own already, so GetMaterial returns
    // this very object and not another copy.
    EXPECT_EQ(rb->GetMaterial(), mine);
}
