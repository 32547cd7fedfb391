// Small readers shared by the walks over a document's destinations: name checks, visited marks
// for walks that must not revisit an object, and the page a destination value leads to.
#pragma once

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_set>

namespace pdf {

struct obj_gen_hash {
    std::size_t operator()(const QPDFObjGen& og) const noexcept {
        return std::hash<long long>{}((static_cast<long long>(og.getObj()) << 16) ^ og.getGen());
    }
};

using visited_objects = std::unordered_set<QPDFObjGen, obj_gen_hash>;

// A name object equal to `name` (written with its leading slash, "/Link").
bool isNamed(QPDFObjectHandle object, const std::string& name);

// Marks an indirect object as walked; false when it was walked before. Direct objects cannot be
// reached twice and are always new.
bool firstVisit(const QPDFObjectHandle& object, visited_objects& visited);

// The target page dictionary of a named destination's value: an array whose element 0 is the
// page, or a dictionary whose "D" array is; the null object otherwise.
QPDFObjectHandle destinationPage(QPDFObjectHandle value);

}  // namespace pdf
