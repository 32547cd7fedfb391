/*
 * Runs a content stream: operands gather on a stack until an operator arrives, whose callback from
 * the table takes them off with the pop methods. `scan` draws tokens from a lexer and builds
 * arrays and dictionaries in a list of open frames; a finished one becomes an item of the frame
 * around it or, outermost, an operand. The stack is emptied after an operator outside frames and
 * before `scan` returns a result, so operands do not reach the next operator.
 */
#include "analysis/content/pdf_content_scanner.h"

#include <exception>

#include "analysis/content/pdf_content_lexer.h"

namespace {

// An array or dictionary being read.
struct Frame {
    bool isDictionary = false;
    std::vector<PDFContentOperand> items;
};

// Dictionary items pair up as key and value. A pair whose key is no name is dropped, a last item
// without a partner too, and a repeated key keeps its last value: "/W 5 /W 7 /H" gives W as 7
// alone. The items are moved out of the frame.
PDFContentOperand::Storage finishFrame(Frame& frame) {
    if (!frame.isDictionary) {
        return std::move(frame.items);
    }
    PDFContentDictionary dictionary;
    for (std::size_t i = 0; i + 1 < frame.items.size(); i += 2) {
        if (const std::string* key = frame.items[i].name()) {
            dictionary.insert_or_assign(*key, std::move(frame.items[i + 1]));
        }
    }
    return dictionary;
}

}  // namespace

// Null when the operand holds another kind. The pointer leads into the operand and lasts only as
// long as its value does.
const std::string* PDFContentOperand::name() const {
    const auto* name = std::get_if<Name>(&value_);
    return name ? &name->value : nullptr;
}

const std::string* PDFContentOperand::string() const {
    const auto* string = std::get_if<String>(&value_);
    return string ? &string->bytes : nullptr;
}

// "re" gives 0x0200000000006572: length 2, then e (0x65) above r (0x72). An eighth byte would land
// on the length, so callers test the length first.
std::uint64_t PDFOperatorTable::packed(std::string_view op) {
    // The length, in the top byte, keeps apart operators that differ by trailing zero bytes.
    std::uint64_t key = std::uint64_t{op.size()} << 56;
    for (std::size_t i = 0; i < op.size(); ++i) {
        key |= std::uint64_t{static_cast<unsigned char>(op[i])} << (8 * i);
    }
    return key;
}

void PDFOperatorTable::setCallback(std::string_view op, PDFOperatorCallback callback) {
    // `callback` must split by the same length, or it would look in the wrong map. Setting an
    // operator again replaces its callback.
    if (op.size() <= kMaxPackedLength) {
        packedCallbacks_.insert_or_assign(packed(op), callback);
    } else {
        callbacks_.insert_or_assign(std::string(op), callback);
    }
}

PDFOperatorCallback PDFOperatorTable::callback(std::string_view op) const {
    if (op.size() <= kMaxPackedLength) {
        const auto it = packedCallbacks_.find(packed(op));
        return it == packedCallbacks_.end() ? nullptr : it->second;
    }
    const auto it = callbacks_.find(std::string(op));
    return it == callbacks_.end() ? nullptr : it->second;
}

PDFContentScanner::PDFContentScanner(const PDFOperatorTable& table, void* info,
                                     const std::atomic<bool>* cancel)
    : table_(table), info_(info), cancel_(cancel) {}

PDFContentScanner::Result PDFContentScanner::scan(std::string_view content) {
    stack_.clear();
    try {
        PDFContentLexer lexer(content);
        PDFContentLexer::Token token;
        std::vector<Frame> frames;
        unsigned long count = 0;

        const auto push = [&](PDFContentOperand::Storage value) {
            // Values go to the innermost open frame. Outside frames, those beyond kMaxStackDepth
            // are dropped and the earlier ones stay.
            if (!frames.empty()) {
                frames.back().items.emplace_back(std::move(value));
            } else if (stack_.size() < kMaxStackDepth) {
                stack_.emplace_back(std::move(value));
            }
        };

        // Arrays and dictionaries opened beyond the nesting cap, whose contents are passed over.
        int skippedDepth = 0;

        for (;;) {
            // Looks at the flag at every 256th token, so a shorter scan finishes even with the
            // flag set.
            if (cancel_ && (++count & 0xFF) == 0 && cancel_->load(std::memory_order_relaxed)) {
                stack_.clear();
                return Result::Cancelled;
            }
            lexer.next(token);
            if (skippedDepth > 0) {
                // Only the nesting of the passed-over part counts.
                switch (token.kind) {
                    case PDFContentLexer::Kind::ArrayOpen:
                    case PDFContentLexer::Kind::DictOpen:
                        ++skippedDepth;
                        continue;
                    case PDFContentLexer::Kind::ArrayClose:
                    case PDFContentLexer::Kind::DictClose:
                        --skippedDepth;
                        continue;
                    case PDFContentLexer::Kind::End:
                        // Leaves only this switch, so the End case below closes the scan.
                        break;
                    default:
                        continue;
                }
            }
            switch (token.kind) {
                case PDFContentLexer::Kind::End:
                    // Arrays and dictionaries left open give no operand.
                    stack_.clear();
                    return Result::Completed;
                case PDFContentLexer::Kind::Bad:
                    // A token that cannot be read is passed over.
                    break;
                case PDFContentLexer::Kind::ArrayOpen:
                case PDFContentLexer::Kind::DictOpen:
                    if (frames.size() >= static_cast<std::size_t>(kMaxNesting)) {
                        // The opening delimiter counts as depth 1: in "[ 1 [ 2 ] ]" the depth goes
                        // 1, 2, 1, 0, and the tokens after it count again. The skipped part leaves
                        // no operand.
                        skippedDepth = 1;
                        break;
                    }
                    frames.push_back(Frame{token.kind == PDFContentLexer::Kind::DictOpen, {}});
                    break;
                case PDFContentLexer::Kind::ArrayClose:
                case PDFContentLexer::Kind::DictClose: {
                    const bool isDictionary = token.kind == PDFContentLexer::Kind::DictClose;
                    // The open frame stays as it is, so "[ 1 >> 2 ]" still gives an array of 1 and
                    // 2.
                    if (frames.empty() || frames.back().isDictionary != isDictionary) {
                        // A stray or mismatched closing delimiter is passed over.
                        break;
                    }
                    // Taken off first, so that `push` sees the frame around it and not the
                    // finished one.
                    Frame frame = std::move(frames.back());
                    frames.pop_back();
                    push(finishFrame(frame));
                    break;
                }
                case PDFContentLexer::Kind::Number:
                    push(token.number);
                    break;
                case PDFContentLexer::Kind::True:
                    push(true);
                    break;
                case PDFContentLexer::Kind::False:
                    push(false);
                    break;
                case PDFContentLexer::Kind::Null:
                    push(std::monostate());
                    break;
                case PDFContentLexer::Kind::Name:
                    push(PDFContentOperand::Name{std::move(token.text)});
                    break;
                case PDFContentLexer::Kind::String:
                    push(PDFContentOperand::String{std::move(token.text)});
                    break;
                case PDFContentLexer::Kind::Operator:
                    if (!frames.empty()) {
                        // An operator inside an array or dictionary is passed over.
                        break;
                    }
                    // Dealt with before the table, so a callback set for ID is not called.
                    if (token.text == "ID") {
                        // The image data runs up to its EI.
                        stack_.clear();
                        if (!lexer.skipInlineImage()) {
                            return Result::Completed;
                        }
                        break;
                    }
                    if (const PDFOperatorCallback callback = table_.callback(token.text)) {
                        callback(*this, info_);
                    }
                    stack_.clear();
                    break;
            }
        }
    } catch (const std::exception&) {
        // A standard exception from a callback ends the scan here as well; what earlier callbacks
        // did stands.
        stack_.clear();
        return Result::Failed;
    }
}

// The last operand comes off first: after "10 20" two calls give 20, then 10. On false neither the
// stack nor `value` has changed, so another kind can be tried; the pops below keep the same rule.
bool PDFContentScanner::popNumber(double& value) {
    if (stack_.empty() || !stack_.back().number()) {
        return false;
    }
    value = *stack_.back().number();
    stack_.pop_back();
    return true;
}

bool PDFContentScanner::popName(std::string& value) {
    if (stack_.empty() || !stack_.back().name()) {
        return false;
    }
    value = std::move(std::get<PDFContentOperand::Name>(stack_.back().storage()).value);
    stack_.pop_back();
    return true;
}

bool PDFContentScanner::popString(std::string& bytes) {
    if (stack_.empty() || !stack_.back().string()) {
        return false;
    }
    bytes = std::move(std::get<PDFContentOperand::String>(stack_.back().storage()).bytes);
    stack_.pop_back();
    return true;
}

bool PDFContentScanner::popArray(PDFContentArray& value) {
    if (stack_.empty() || !stack_.back().array()) {
        return false;
    }
    // The items keep the order of the content, unlike operands popped one by one.
    value = std::move(std::get<PDFContentArray>(stack_.back().storage()));
    stack_.pop_back();
    return true;
}

bool PDFContentScanner::popObject(PDFContentOperand& value) {
    // Takes an operand of whatever kind, so it fails only on an empty stack.
    if (stack_.empty()) {
        return false;
    }
    value = std::move(stack_.back());
    stack_.pop_back();
    return true;
}
