// Scans a content stream: operands go onto a stack, each operator calls the plain function
// registered for it in an operator table, and the stack is cleared after every operator.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

class PDFContentOperand;
using PDFContentArray = std::vector<PDFContentOperand>;
using PDFContentDictionary = std::map<std::string, PDFContentOperand, std::less<>>;

// One operand: null, Boolean, number, name (without its slash), string bytes, array or
// dictionary.
class PDFContentOperand {
  public:
    struct Name {
        std::string value;
    };
    struct String {
        std::string bytes;
    };
    using Storage = std::variant<std::monostate, bool, double, Name, String, PDFContentArray,
                                 PDFContentDictionary>;

    PDFContentOperand() = default;
    explicit PDFContentOperand(Storage value) : value_(std::move(value)) {}

    const double* number() const { return std::get_if<double>(&value_); }
    const std::string* name() const;
    const std::string* string() const;
    const PDFContentArray* array() const { return std::get_if<PDFContentArray>(&value_); }
    const PDFContentDictionary* dictionary() const {
        return std::get_if<PDFContentDictionary>(&value_);
    }
    const Storage& storage() const { return value_; }
    Storage& storage() { return value_; }

  private:
    Storage value_;
};

class PDFContentScanner;

// A callback receives the scanner, for its operands, and the scan's context.
using PDFOperatorCallback = void (*)(PDFContentScanner& scanner, void* info);

class PDFOperatorTable {
  public:
    void setCallback(std::string_view op, PDFOperatorCallback callback);
    // Null for an operator without a callback.
    PDFOperatorCallback callback(std::string_view op) const;

  private:
    // Operators of up to seven bytes by their bytes and length packed into one number (every
    // operator of the format is that short), longer ones by name.
    static constexpr std::size_t kMaxPackedLength = 7;
    static std::uint64_t packed(std::string_view op);

    std::unordered_map<std::uint64_t, PDFOperatorCallback> packedCallbacks_;
    std::unordered_map<std::string, PDFOperatorCallback> callbacks_;
};

class PDFContentScanner {
  public:
    enum class Result { Completed, Failed, Cancelled };

    // Operands held at most; further ones are dropped until the next operator.
    static constexpr std::size_t kMaxStackDepth = 4096;
    // Nesting of arrays and dictionaries at most; deeper parts are passed over.
    static constexpr int kMaxNesting = 64;

    // `cancel` (may be null) is polled during the scan.
    PDFContentScanner(const PDFOperatorTable& table, void* info,
                      const std::atomic<bool>* cancel = nullptr);

    // Runs the callbacks over the content in order. Malformed tokens, stray delimiters and
    // operators inside arrays are passed over; arrays, dictionaries and strings left open at the
    // end give nothing. Fails only when the scan itself breaks down.
    Result scan(std::string_view content);

    // The pops take the top operand when it has the kind asked for, and report whether it did;
    // an operand of another kind stays on the stack.
    bool popNumber(double& value);
    bool popName(std::string& value);
    bool popString(std::string& bytes);
    bool popArray(PDFContentArray& value);
    bool popObject(PDFContentOperand& value);

    std::size_t stackSize() const { return stack_.size(); }

  private:
    const PDFOperatorTable& table_;
    void* info_;
    const std::atomic<bool>* cancel_;
    std::vector<PDFContentOperand> stack_;
};
