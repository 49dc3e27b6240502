// Object: the base of everything that lives in a scene. Gives each object a 32-bit instance id that is
// unique for the whole run (never reused), a name, and the control block that weak references watch.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace pulpline {

class Object;

// Shared between an object and every Ref to it; `object` is cleared when the object dies.
struct ControlBlock {
    Object* object = nullptr;
};

class Object {
  public:
    explicit Object(std::string name = {});
    virtual ~Object();

    uint32_t GetInstanceID() const { return instanceId_; }
    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }

    const std::shared_ptr<ControlBlock>& control() const { return control_; }

  protected:
    // A copy is a new object: new id, new control block, same name.
    Object(const Object& other);
    Object& operator=(const Object&) = delete;

  private:
    uint32_t instanceId_;
    std::string name_;
    std::shared_ptr<ControlBlock> control_;
};

// The type name without namespaces, e.g. "GameManager" (used in the game's log texts).
std::string DemangledTypeName(const char* mangled);
template <class T>
std::string TypeName() {
    return DemangledTypeName(typeid(T).name());
}

}  // namespace pulpline
