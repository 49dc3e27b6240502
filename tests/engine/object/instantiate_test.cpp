/*
 * Checks what Instantiate copies, where references in the copy point, and when the copy's
 * callbacks run. Objects come from templates, whose components get no callbacks of their own, or
 * from live objects in the scene. The lifecycle tests attach recorders, advance frames with Step
 * and compare the journal; TakeJournal is read at each stage so that only new calls are seen. The
 * other tests use small components defined here and inspect the clone directly.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/object/instantiate.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

using J = std::vector<std::string>;

// A component holding references inside and outside its own tree.
struct Holder : Cloneable<Holder> {
    int value = 0;
    Ref<GameObject> inner;
    Ref<Transform> outer;
    std::vector<Ref<Holder>> siblings;
};

class InstantiateTest : public RuntimeTest {};

TEST_F(InstantiateTest, DeepCopyRedirectsInnerReferencesAndKeepsOuterOnes) {
    GameObject* outside = GameObject::Create("outside");
    auto tmpl = GameObject::CreateTemplate("Fruit");
    auto* childTmpl = tmpl->AddComponent<Holder>();
    childTmpl->value = 7;
    childTmpl->outer = outside->transform();
    childTmpl->inner = tmpl.get();
    // The reference sits in a vector and points at its own component, so redirection has to reach
    // into containers and not just plain fields.
    childTmpl->siblings.push_back(Ref<Holder>(childTmpl));

    GameObject* clone = Instantiate(*tmpl);
    auto* copy = clone->GetComponent<Holder>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->value, 7);
    EXPECT_EQ(copy->inner.get(), clone);
    EXPECT_EQ(copy->outer.get(), outside->transform());
    ASSERT_EQ(copy->siblings.size(), 1u);
    EXPECT_EQ(copy->siblings[0].get(), copy);
    EXPECT_EQ(clone->name(), "Fruit(Clone)");
    EXPECT_NE(clone->GetInstanceID(), tmpl->GetInstanceID());
    // The template itself is untouched.
    EXPECT_EQ(childTmpl->inner.get(), tmpl.get());
}

TEST_F(InstantiateTest, ChildReferencesPointAtTheClonesChild) {
    GameObject* live = GameObject::Create("fruit");
    GameObject* holder = GameObject::Create("holder", live->transform());
    holder->transform()->SetLocalPosition({0, 1, 0});
    auto* h = live->AddComponent<Holder>();
    // The reference goes from the root to its child, so the clone's field must end up on an object
    // created by the same Instantiate call.
    h->inner = holder;

    GameObject* clone = Instantiate(*live);
    auto* copy = clone->GetComponent<Holder>();
    ASSERT_EQ(clone->transform()->childCount(), 1);
    GameObject* cloneHolder = clone->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(copy->inner.get(), cloneHolder);
    EXPECT_NE(cloneHolder, holder);
    EXPECT_EQ(cloneHolder->transform()->localPosition(), Vector3(0, 1, 0));
    // Component-typed Instantiate returns the clone's matching component.
    Holder* copy2 = Instantiate(*h);
    // Passing a component still clones its whole object: the new component has a child of its own
    // to refer to.
    EXPECT_NE(copy2, h);
    EXPECT_EQ(copy2->inner.get(), copy2->transform()->GetChild(0)->gameObject());
}

TEST_F(InstantiateTest, TemplateComponentsGetNoCallsUntilCloned) {
    auto tmpl = GameObject::CreateTemplate("t");
    AddRecorder(tmpl.get(), "t");
    Step(2);
    EXPECT_TRUE(TakeJournal().empty());
    Instantiate(*tmpl);
    // Awake and OnEnable run inside Instantiate, as no frame has passed since. Start and Update
    // are absent because they wait for a frame.
    EXPECT_EQ(TakeJournal(), (J{"t:Awake", "t:OnEnable"}));
}

TEST_F(InstantiateTest, CloneUnderInactiveParentWaitsForActivation) {
    GameObject* pool = GameObject::Create("pool");
    pool->SetActive(false);
    auto tmpl = GameObject::CreateTemplate("t");
    AddRecorder(tmpl.get(), "t");
    GameObject* clone = Instantiate(*tmpl, pool->transform());
    EXPECT_FALSE(clone->activeInHierarchy());
    // The clone's own flag stays on; only the parent keeps it inactive. That is why activating the
    // pool is enough to start the whole sequence, beginning with the Awake that was held back.
    EXPECT_TRUE(clone->activeSelf());
    Step();
    EXPECT_TRUE(TakeJournal().empty());
    pool->SetActive(true);
    Step();
    EXPECT_EQ(TakeJournal(), (J{"t:Awake", "t:OnEnable", "t:Start", "t:Update"}));
}

TEST_F(InstantiateTest, InactiveTemplateClonesInactive) {
    auto tmpl = GameObject::CreateTemplate("t");
    tmpl->SetActive(false);
    AddRecorder(tmpl.get(), "t");
    GameObject* clone = Instantiate(*tmpl);
    // The clone takes over the template's own inactive flag, so it needs SetActive itself before
    // Awake runs.
    EXPECT_FALSE(clone->activeSelf());
    EXPECT_TRUE(TakeJournal().empty());
    clone->SetActive(true);
    EXPECT_EQ(TakeJournal(), (J{"t:Awake", "t:OnEnable"}));
}

TEST_F(InstantiateTest, PositionAndRotationAreSetBeforeAwake) {
    struct Probe : Cloneable<Probe> {
        Vector3 seen;
        // Records where the object is at the moment of Awake. Were the clone placed afterwards,
        // `seen` would not be the requested position.
        void Awake() override { seen = transform()->position(); }
    };
    auto tmpl = GameObject::CreateTemplate("t");
    tmpl->AddComponent<Probe>();
    GameObject* clone = Instantiate(*tmpl, Vector3{1, 2, 3}, Quaternion::identity());
    EXPECT_EQ(clone->GetComponent<Probe>()->seen, Vector3(1, 2, 3));
}

TEST_F(InstantiateTest, ACloneThatRemovesItselfOnCreationComesBackNull) {
    // A duplicate that gives way at once, as a second manager would.
    struct Duplicate : Cloneable<Duplicate> {
        // The flag is copied with the component, so setting it on the template decides what the
        // next clone destroys. The template itself survives, since its own Awake is not called.
        bool wholeObject = true;
        void Awake() override {
            if (wholeObject)
                DestroyImmediate(gameObject());
            else
                DestroyImmediate(this);
        }
    };
    auto tmpl = GameObject::CreateTemplate("t");
    auto* d = tmpl->AddComponent<Duplicate>();
    EXPECT_EQ(Instantiate(*tmpl), nullptr);
    EXPECT_EQ(Instantiate(*d), nullptr);
    d->wholeObject = false;
    EXPECT_EQ(Instantiate(*d), nullptr);
    // Here only the component removes itself. The object lives on and is returned, while the
    // component-typed call above has nothing left to return.
    GameObject* kept = Instantiate(*tmpl);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetComponent<Duplicate>(), nullptr);
}

// A subclass of a cloneable component that adds fields without deriving through Cloneable itself.
struct Piece : Cloneable<Piece> {
    int base = 0;
};
// Its Cloneable base was given Piece as the type. A copy made as a plain Piece would lose `extra`,
// `label` and `self`.
struct LabelledPiece : Piece {
    int extra = 0;
    std::string label;
    Ref<LabelledPiece> self;
};

TEST_F(InstantiateTest, ASubclassThatDidNotDeriveThroughCloneableIsCopiedAsItself) {
    auto tmpl = GameObject::CreateTemplate("t");
    auto* original = tmpl->AddComponent<LabelledPiece>();
    original->base = 1;
    original->extra = 2;
    original->label = "kiwi";
    original->self = original;

    GameObject* clone = Instantiate(*tmpl);
    // The component is looked up as Piece, so the dynamic_cast tells what was really created.
    auto* copy = dynamic_cast<LabelledPiece*>(clone->GetComponent<Piece>());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->base, 1);
    EXPECT_EQ(copy->extra, 2);
    EXPECT_EQ(copy->label, "kiwi");
    EXPECT_EQ(copy->self.get(), copy);  // redirected to the copy, and the copy is one
    // A copy of the copy, through the component-typed Instantiate.
    LabelledPiece* again = Instantiate(*copy);
    ASSERT_NE(again, nullptr);
    // The static type of `again` proves nothing about the object. Going to the base and back
    // through dynamic_cast makes the check look at the real type.
    EXPECT_NE(dynamic_cast<LabelledPiece*>(static_cast<Piece*>(again)), nullptr);
    EXPECT_EQ(again->label, "kiwi");
    EXPECT_EQ(again->self.get(), again);
}

// Copying can fail half-way (a field's copy throws); the engine must be left as it was.
struct ThrowsWhenCopied : Cloneable<ThrowsWhenCopied> {
    bool fail = false;
    // Declaring a copy constructor takes away the implicit default one, which AddComponent needs
    // here as it passes no arguments.
    ThrowsWhenCopied() = default;
    ThrowsWhenCopied(const ThrowsWhenCopied& o) : Cloneable(o), fail(o.fail) {
        if (fail) throw std::runtime_error("copy failed");
    }
};

TEST_F(InstantiateTest, ACopyThatThrowsLeavesLaterClonesWorking) {
    auto tmpl = GameObject::CreateTemplate("t");
    tmpl->AddComponent<Holder>()->inner = tmpl.get();
    auto* thrower = tmpl->AddComponent<ThrowsWhenCopied>();
    thrower->fail = true;
    EXPECT_THROW(Instantiate(*tmpl), std::runtime_error);
    EXPECT_THROW(Instantiate(*thrower), std::runtime_error);
    // The tracker must be cleared when an exception leaves Instantiate as well, whether an object
    // or a component was passed in.
    ASSERT_EQ(detail::g_cloneTracker, nullptr);

    thrower->fail = false;
    // `kept` lives through the next clone and must still point at the template, while the Holder's
    // copied reference moves to the clone.
    const Ref<GameObject> kept(tmpl.get());  // an ordinary Ref made after the failure
    GameObject* clone = Instantiate(*tmpl);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetComponent<Holder>()->inner.get(), clone);
    EXPECT_EQ(kept.get(), tmpl.get());
}

}  // namespace
}  // namespace pulpline::test
