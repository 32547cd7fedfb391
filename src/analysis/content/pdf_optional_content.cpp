/*
 * Boils the default configuration down to a base state and a set of groups that differ from it,
 * then answers visibility questions from those two. A group is looked up by its object id. A
 * membership dictionary is judged by its expression if it has one, otherwise by counting its
 * groups that are on and off. An expression that cannot be judged shows its content.
 */
#include "analysis/content/pdf_optional_content.h"

#include <string>

namespace {

bool isNamed(QPDFObjectHandle object, const std::string& name) {
    return object.isName() && object.getName() == name;
}

bool isOfType(QPDFObjectHandle object, const std::string& type) {
    return object.isDictionary() && isNamed(object.getKey("/Type"), type);
}

}  // namespace

PDFOptionalContent::PDFOptionalContent(QPDFObjectHandle catalog) {
    if (!catalog.isDictionary()) {
        return;
    }
    QPDFObjectHandle properties = catalog.getKey("/OCProperties");
    if (!properties.isDictionary()) {
        return;
    }
    // Set before /D is read: without a usable configuration the base state stays on and the set
    // empty, so every group shows.
    active_ = true;
    QPDFObjectHandle configuration = properties.getKey("/D");
    if (!configuration.isDictionary()) {
        return;
    }
    baseOff_ = isNamed(configuration.getKey("/BaseState"), "/OFF");
    // Only the list of exceptions to the base state matters; the other one would repeat it.
    QPDFObjectHandle list = configuration.getKey(baseOff_ ? "/ON" : "/OFF");
    if (!list.isArray()) {
        return;
    }
    const int count = list.getArrayNItems();
    for (int i = 0; i < count && listed_.size() < kMaxListedGroups; ++i) {
        const QPDFObjGen id = list.getArrayItem(i).getObjGen();
        // Direct objects all share one id, so listing one would make every direct group count as
        // listed.
        if (id.isIndirect()) {
            listed_.insert(id);
        }
    }
}

bool PDFOptionalContent::isVisible(const QPDFObjectHandle& oc) const {
    if (!active_) {
        return true;
    }
    if (isOfType(oc, "/OCG")) {
        return groupIsOn(oc);
    }
    if (isOfType(oc, "/OCMD")) {
        return membershipShows(oc);
    }
    return true;
}

bool PDFOptionalContent::groupIsOn(const QPDFObjectHandle& group) const {
    const bool listed = listed_.contains(group.getObjGen());
    return baseOff_ ? listed : !listed;
}

bool PDFOptionalContent::membershipShows(QPDFObjectHandle membership) const {
    QPDFObjectHandle expression = membership.getKey("/VE");
    // An expression array takes precedence over /OCGs and /P.
    if (expression.isArray()) {
        std::size_t budget = kMaxExpressionTerms;
        return expressionShows(expression, 0, budget).value_or(true);
    }
    QPDFObjectHandle groups = membership.getKey("/OCGs");
    std::size_t on = 0;
    std::size_t off = 0;
    const auto count = [&](const QPDFObjectHandle& group) {
        if (isOfType(group, "/OCG")) {
            ++(groupIsOn(group) ? on : off);
        }
    };
    if (groups.isArray()) {
        const int n = groups.getArrayNItems();
        for (int i = 0; i < n && on + off < kMaxListedGroups; ++i) {
            count(groups.getArrayItem(i));
        }
    } else {
        count(groups);
    }
    // Without groups the dictionary has no effect.
    if (on + off == 0) {
        return true;
    }
    QPDFObjectHandle policy = membership.getKey("/P");
    if (isNamed(policy, "/AllOn")) {
        return off == 0;
    }
    if (isNamed(policy, "/AnyOff")) {
        return off > 0;
    }
    if (isNamed(policy, "/AllOff")) {
        return on == 0;
    }
    // Any other policy, or none, shows the content if at least one group is on.
    return on > 0;
}

std::optional<bool> PDFOptionalContent::expressionShows(QPDFObjectHandle expression,
                                                        int depth, std::size_t& budget) const {
    if (budget == 0) {
        return std::nullopt;
    }
    --budget;
    if (isOfType(expression, "/OCG")) {
        return groupIsOn(expression);
    }
    if (!expression.isArray() || expression.getArrayNItems() < 2 || depth >= kMaxExpressionDepth) {
        return std::nullopt;
    }
    QPDFObjectHandle op = expression.getArrayItem(0);
    if (isNamed(op, "/Not")) {
        const auto operand = expressionShows(expression.getArrayItem(1), depth + 1, budget);
        // An operand without a result stays without one; negating a default would hide content.
        return operand ? std::optional<bool>(!*operand) : std::nullopt;
    }
    const bool all = isNamed(op, "/And");
    if (!all && !isNamed(op, "/Or")) {
        return std::nullopt;
    }
    // Operands that are no expression take no part.
    std::optional<bool> result;
    const int n = expression.getArrayNItems();
    for (int i = 1; i < n && budget > 0; ++i) {
        const auto shows = expressionShows(expression.getArrayItem(i), depth + 1, budget);
        if (!shows) {
            continue;
        }
        // The first operand that differs decides: false ends an /And, true ends an /Or. If none
        // differs, the result is `all`, true for /And and false for /Or.
        if (*shows != all) {
            return shows;
        }
        result = all;
    }
    return result;
}
