// Scene and template files: references by path, template instances, and the
// error every malformed file gives (file, node path, field; the scene stays shut).
#include <gmock/gmock.h>

#include "support/fixture.h"
#include "support/recorder.h"

namespace bw::test {
namespace {

using ::testing::HasSubstr;

// Opens scene files from the test data and checks either the nodes and references they produce or
// the error they give. The component types are registered before any file is opened, since files
// name components by type. The malformed cases build on this fixture too, so an unknown type there
// is truly unknown and not just unregistered.
class SceneFiles : public EngineFixture {
protected:
    SceneFiles() {
        registerTestTypes(engine->types());
        Recorder::journal().clear();
    }
};

TEST_F(SceneFiles, ReferencesResolveByPathAndTemplatesInstantiate) {
    open("refs");
    auto* h = world().find("Holder")->getComponent<RefHolder>();
    ASSERT_TRUE(h->target);
    EXPECT_EQ(h->target->path(), "Deep/Child/Leaf");
    EXPECT_EQ(h->recorder.get(), world().find("A")->getComponent<Recorder>());
    ASSERT_EQ(h->points.size(), 2u);
    EXPECT_EQ(h->points[1]->name(), "Child");
    // Deep at (1,2,3), Child turned 90° right, Leaf one unit ahead of Child: +x.
    Vec3 leaf = h->target->worldPosition();
    EXPECT_NEAR(leaf.x, 2, 1e-5);
    EXPECT_NEAR(leaf.y, 2, 1e-5);
    EXPECT_NEAR(leaf.z, 3, 1e-5);

    Node* box = world().find("Box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->tag(), "crate");
    EXPECT_EQ(box->worldPosition(), Vec3(5, 0, 0));
    // The template's own reference ("" = its root) points into this copy.
    EXPECT_EQ(box->findChild("Lid")->getComponent<RefHolder>()->target.get(), box);

    ASSERT_TRUE(h->spawn);
    // Turning about the vertical axis leaves heights alone, so the Lid, one unit above its root,
    // must end at 4 + 1 = 5.
    Node& copy = engine->scenes().instantiate(*h->spawn, Vec3(0, 4, 0), eulerDegrees({0, 180, 0}));
    EXPECT_EQ(copy.worldPosition(), Vec3(0, 4, 0));
    Vec3 lid = copy.findChild("Lid")->worldPosition();
    EXPECT_NEAR(lid.y, 5, 1e-5);
    EXPECT_NE(&copy, box);
    EXPECT_EQ(Recorder::journal().back(), "crate:awake");  // woken inside instantiate
}

// One broken file and the error expected for it. The node and field must match exactly, the field
// being written as component and field name, while file and reason need only appear in the error's
// text. Node and field are empty when the file cannot be read or parsed at all.
struct Malformed {
    const char* file;
    const char* node;
    const char* field;
    const char* reason;
};

class MalformedFiles : public SceneFiles, public ::testing::WithParamInterface<Malformed> {};

TEST_P(MalformedFiles, NameFileNodeAndFieldAndLeaveOpenSceneAlone) {
    open("lifecycle");
    const Malformed& m = GetParam();
    // Opened directly, because here the returned error is the expected result.
    auto e = engine->scenes().openFile(dataDir() / "scenes" / (std::string(m.file) + ".json"));
    ASSERT_TRUE(e);
    EXPECT_THAT(e->file, HasSubstr(m.file));
    EXPECT_EQ(e->node, m.node);
    EXPECT_EQ(e->field, m.field);
    EXPECT_THAT(e->reason, HasSubstr(m.reason));
    EXPECT_THAT(e->message(), HasSubstr(m.file));
    // Nothing of the bad file was opened and the open scene still runs.
    EXPECT_NE(world().find("A"), nullptr);
    // The node paths in the cases start at Root, so finding it would mean a bad file had been
    // opened in part.
    EXPECT_EQ(world().find("Root"), nullptr);
}

// The last argument names each case after its file. GoogleTest accepts only letters, digits and
// underscores there, so a new file's name must keep to those.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedFiles,
    ::testing::Values(Malformed{"bad_json", "", "", "bad JSON"},
                      Malformed{"unknown_type", "Root/Kid", "type", "unknown component type 'NoSuchThing'"},
                      Malformed{"unknown_field", "Root/Kid", "Recorder.lable", "unknown field"},
                      Malformed{"wrong_type", "Root/Kid", "Recorder.waitFor", "expected a number"},
                      Malformed{"bad_path", "Root/Kid", "RefHolder.target", "no node at path 'Root/Nobody'"},
                      Malformed{"bad_template", "Root/Kid", "RefHolder.spawn", "missing_one"},
                      Malformed{"no_such_file", "", "", "cannot open"}),
    [](const auto& info) { return std::string(info.param.file); });

TEST_F(SceneFiles, BadSceneInBuildListIsLoggedAndNotOpened) {
    engine->scenes().setBuildList({"lifecycle", "unknown_type"});
    ASSERT_FALSE(engine->scenes().openNow(0));
    // The load happens in the next frame, where no caller is left to receive the error, so the log
    // has to carry it.
    engine->scenes().requestLoad(1);
    frames(1);
    EXPECT_EQ(engine->scenes().activeIndex(), 0);
    // Must stop the test if nothing was captured, since back() on an empty container is undefined.
    ASSERT_FALSE(log().captured().empty());
    EXPECT_THAT(log().captured().back().text, HasSubstr("unknown_type"));
    EXPECT_THAT(log().captured().back().text, HasSubstr("Root/Kid"));
}

}  // namespace
}  // namespace bw::test
