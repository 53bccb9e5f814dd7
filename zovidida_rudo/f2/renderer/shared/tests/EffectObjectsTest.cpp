#include <gtest/gtest.h>

#include "f2/renderer/shared/testing/RecordingEffectPass.h"

namespace F2::renderer::shared {
namespace {

class EffectObjectsTest : public ::testing::Test {
protected:
    std::unique_ptr<EffectPass> makePass(const std::string& name) { return factory.createEffectPass(name, {}); }

    testing::RecordingPassFactory factory;
    EffectProxy effect{"canvas_effects.lua", {{"A", "1"}}};
};

TEST_F(EffectObjectsTest, NewObjectsAreEmpty)
{
    EXPECT_EQ(effect.getTechniquesCount(), 0u);
    EXPECT_EQ(effect.getDefaultTechnique(), nullptr);
    EXPECT_EQ(effect.getEffectTechnique(std::size_t{0}), nullptr);
    EffectTechnique* technique = effect.addNewTechnique("sprites");
    EXPECT_EQ(technique->getNumPasses(), 0u);
    EXPECT_EQ(technique->getDefaultPass(), nullptr);
    EXPECT_EQ(technique->getOwner(), &effect);
    EXPECT_EQ(effect.getDefaultTechnique(), technique);
}

TEST_F(EffectObjectsTest, SameNamedTechniquesAreBothCountedAndTheFirstIsFound)
{
    EffectTechnique* first = effect.addNewTechnique("gauss");
    EffectTechnique* second = effect.addNewTechnique("gauss");
    EXPECT_NE(first, second);
    EXPECT_EQ(effect.getTechniquesCount(), 2u);
    EXPECT_EQ(effect.getEffectTechnique("gauss"), first);
    EXPECT_EQ(effect.getEffectTechnique(std::size_t{1}), second);
    EXPECT_EQ(effect.getEffectTechnique("Gauss"), nullptr);
}

TEST_F(EffectObjectsTest, TheLastPassMarkedDefaultWins)
{
    EffectTechnique* technique = effect.addNewTechnique("t");
    EffectPass* a = technique->addPass(makePass("a"));
    EffectPass* b = technique->addPass(makePass("b"));
    technique->addPass(makePass("c"));
    b->setDefault();
    EXPECT_EQ(technique->getDefaultPass(), b);

    // A pass marked before it joins takes over when it is added.
    auto d = makePass("d");
    d->setDefault();
    EffectPass* added = technique->addPass(std::move(d));
    EXPECT_EQ(technique->getDefaultPassIndex(), 3u);
    EXPECT_EQ(technique->getDefaultPass(), added);
    EXPECT_FALSE(a->isDefault());
    EXPECT_FALSE(b->isDefault());
    EXPECT_TRUE(added->isDefault());
    EXPECT_EQ(added->getOwner(), technique);
}

TEST_F(EffectObjectsTest, ForeignObjectsFallBackToTheFirst)
{
    EffectProxy other("ui_effects.lua", {});
    EffectTechnique* foreign = other.addNewTechnique("ui");
    EffectPass* foreignPass = foreign->addPass(makePass("qr"));
    effect.addNewTechnique("a");
    EffectTechnique* b = effect.addNewTechnique("b");
    b->setDefault();
    EXPECT_EQ(effect.getDefaultTechniqueIndex(), 1u);
    effect.setDefaultTechnique(foreign);
    EXPECT_EQ(effect.getDefaultTechniqueIndex(), 0u);

    EffectPass* first = b->addPass(makePass("x"));
    EffectPass* second = b->addPass(makePass("y"));
    second->setDefault();
    b->setDefaultPass(foreignPass);
    EXPECT_EQ(b->getDefaultPassIndex(), 0u);
    EXPECT_TRUE(first->isDefault());
    EXPECT_FALSE(second->isDefault());
}

TEST_F(EffectObjectsTest, AddingAHeldPassKeepsOneEntry)
{
    EffectTechnique* technique = effect.addNewTechnique("t");
    EffectPass* pass = technique->addPass(makePass("p"));
    technique->addPass(std::unique_ptr<EffectPass>(pass));
    EXPECT_EQ(technique->getNumPasses(), 1u);
    EXPECT_EQ(factory.destroyed, 0);
}

TEST_F(EffectObjectsTest, ResetKeepsNameOwnerDefinitionsAndMark)
{
    EffectTechnique* technique = effect.addNewTechnique("t");
    auto made = factory.createEffectPass("p", effect.getDefinitions());
    auto* pass = static_cast<testing::RecordingEffectPass*>(technique->addPass(std::move(made)));
    pass->setDefault();
    pass->samplers.push_back(nullptr);
    static_cast<EffectPass*>(pass)->resetPass(effect.getDefinitions());
    EXPECT_EQ(pass->resets, 1);
    EXPECT_TRUE(pass->samplers.empty());
    EXPECT_EQ(pass->getName(), "p");
    EXPECT_EQ(pass->getOwner(), technique);
    EXPECT_TRUE(pass->isDefault());
    EXPECT_EQ(pass->getEffectDefinitions().toString(), "A=1");
}

TEST_F(EffectObjectsTest, DestructionFreesEveryPass)
{
    {
        EffectProxy doomed("x.lua", {});
        doomed.addNewTechnique("a")->addPass(makePass("1"));
        EffectTechnique* b = doomed.addNewTechnique("b");
        b->addPass(makePass("2"));
        b->addPass(makePass("3"));
    }
    EXPECT_EQ(factory.created, 3);
    EXPECT_EQ(factory.destroyed, 3);
}

} // namespace
} // namespace F2::renderer::shared
