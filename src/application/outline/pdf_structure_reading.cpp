/*
 * Answers type and identity questions about qpdf objects for the destination walks, giving false
 * or the null object where a value does not fit.
 */
#include "application/outline/pdf_structure_reading.h"

namespace pdf {

bool isNamed(QPDFObjectHandle object, const std::string& name) {
    return object.isName() && object.getName() == name;
}

bool firstVisit(const QPDFObjectHandle& object, visited_objects& visited) {
    // Direct objects all carry the same id, 0 0, so they must not enter the set.
    return !object.isIndirect() || visited.insert(object.getObjGen()).second;
}

QPDFObjectHandle destinationPage(QPDFObjectHandle value) {
    if (value.isDictionary()) {
        value = value.getKey("/D");
    }
    if (!value.isArray() || value.getArrayNItems() < 1) {
        return QPDFObjectHandle::newNull();
    }
    QPDFObjectHandle page = value.getArrayItem(0);
    return page.isDictionary() ? page : QPDFObjectHandle::newNull();
}

}  // namespace pdf
