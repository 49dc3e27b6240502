/*
 * Gives each object its identity: a fresh instance id and a control block pointing back at it, for
 * copies as well. It also shortens mangled type names for display.
 */
#include "engine/object/object.h"

#include <cxxabi.h>

#include <cstdlib>

namespace pulpline {

namespace {
uint32_t g_nextInstanceId = 1;
}

Object::Object(std::string name)
    : instanceId_(g_nextInstanceId++), name_(std::move(name)), control_(std::make_shared<ControlBlock>()) {
    control_->object = this;
}

Object::Object(const Object& other)
    : instanceId_(g_nextInstanceId++), name_(other.name_), control_(std::make_shared<ControlBlock>()) {
    control_->object = this;
}

// Refs may keep the block longer than the object lives; the null makes them read empty.
Object::~Object() { control_->object = nullptr; }

std::string DemangledTypeName(const char* mangled) {
    int status = 0;
    char* raw = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && raw) ? raw : mangled;
    std::free(raw);
    // Drop template arguments' namespaces too: keep the part after the last "::" outside brackets.
    int depth = 0;
    size_t cut = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        if (name[i] == '>') --depth;
        // For "pulpline::Ref<pulpline::Transform>" the cut is 10, giving
        // "Ref<pulpline::Transform>"; a "::" inside brackets is passed over.
        if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') cut = i + 2;
    }
    return name.substr(cut);
}

}  // namespace pulpline
