// A mesh made on first use: nothing is built until something reads or writes
// it, it is built once, and what it holds afterwards is what the maker made
// plus any later edit.
#include "platform/render/mesh.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace bw::test {
namespace {

std::shared_ptr<Mesh> triangle() {
    auto m = std::make_shared<Mesh>("made");
    m->setPositions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    m->setIndices({0, 1, 2});
    return m;
}

struct FirstUseCase {
    const char* name;
    std::function<void(Mesh&)> use;
    int vertices;  // afterwards
};

class MeshOnFirstUse : public ::testing::TestWithParam<FirstUseCase> {};

TEST_P(MeshOnFirstUse, BuildsOnceWhenFirstReadOrWrittenAndKeepsLaterEdits) {
    int made = 0;
    auto mesh = Mesh::onFirstUse("lazy", [&] {
        ++made;
        return triangle();
    });
    EXPECT_EQ(mesh->name(), "lazy");
    EXPECT_EQ(made, 0) << "the name alone builds nothing";
    GetParam().use(*mesh);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(mesh->vertexCount(), GetParam().vertices);
    EXPECT_EQ(mesh->triangleCount(), 1);
    EXPECT_EQ(mesh->validate(), "");
    EXPECT_EQ(mesh->name(), "lazy");
    EXPECT_EQ(made, 1) << "built once";
}

INSTANTIATE_TEST_SUITE_P(
    Uses, MeshOnFirstUse,
    ::testing::Values(FirstUseCase{"read_positions", [](Mesh& m) { (void)m.positions(); }, 3},
                      FirstUseCase{"read_version", [](Mesh& m) { (void)m.version(); }, 3},
                      FirstUseCase{"read_bounds", [](Mesh& m) { EXPECT_EQ(m.bounds().max.x, 1.f); }, 3},
                      // A write before any read edits the made mesh, not an empty one later overwritten.
                      FirstUseCase{"write_colours",
                                   [](Mesh& m) {
                                       m.setColors({Color(1.f), Color(1.f), Color(1.f)});
                                   },
                                   3},
                      FirstUseCase{"write_positions",
                                   [](Mesh& m) {
                                       m.setPositions({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {5, 5, 5}});
                                       EXPECT_EQ(m.bounds().max.x, 5.f);
                                   },
                                   4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeshOnFirstUse, AVersionReadBeforeAndAfterTheBuildDiffersFromAnEmptyMesh) {
    // A renderer keys its uploads by version: the built contents must not
    // carry the version an empty mesh of the same name would have.
    Mesh empty("lazy");
    auto mesh = Mesh::onFirstUse("lazy", triangle);
    EXPECT_NE(mesh->version(), empty.version());
    EXPECT_EQ(mesh->vertexCount(), 3);
}

}  // namespace
}  // namespace bw::test
