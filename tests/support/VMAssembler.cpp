/*
 * Translates assembler text into the bytes that VM_MakeCode and VMGame turn into code objects.
 * VM_Assemble takes the source line by line, finds the mnemonic in kOps, builds one instruction
 * word with its operand words and appends them to a single byte vector. Labels are noted as
 * positions in that vector, while references to them wait as fixups that are patched after the
 * last line, so a branch can also go forward. Builtin names are resolved through Function_Find
 * during assembly, so they must be registered before a source that calls them by name is
 * assembled.
 */
#include "support/VMAssembler.h"

#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>

#include "code/Code_Function.h"

namespace {

struct Op {
    const char* name;
    int index;
};
// Each entry stands at the position equal to its index, because VM_Assemble looks a found name up
// again as kOps[index].
const Op kOps[] = {
    {"push", 0},   {"push.l", 1}, {"push.g", 2}, {"push.b", 3}, {"push.i", 4},  {"pop", 5},
    {"dup", 6},    {"conv", 7},   {"mul", 8},    {"div", 9},    {"rem", 10},    {"mod", 11},
    {"add", 12},   {"sub", 13},   {"and", 14},   {"or", 15},    {"xor", 16},    {"neg", 17},
    {"not", 18},   {"shl", 19},   {"shr", 20},   {"set", 21},   {"b", 22},      {"bt", 23},
    {"bf", 24},    {"call", 25},  {"pushenv", 26}, {"popenv", 27}, {"ret", 28}, {"exit", 29},
    {"popz", 30},
};

int TypeCode(const std::string& suffix)
{
    // The long spellings are how push takes these types, since push.i, push.l and push.b are
    // instructions of their own: push.int is instruction 0 with type 2, push.i is instruction 4.
    static const std::map<std::string, int> kTypes = {
        {"d", 0}, {"f", 1}, {"i", 2}, {"l", 3}, {"b", 4}, {"v", 5},  {"s", 6},
        {"ds", 7}, {"~", 8}, {"u", 9}, {"e", 15}, {"int", 2}, {"long", 3}, {"bool", 4}};
    auto found = kTypes.find(suffix);
    if (found == kTypes.end()) throw std::invalid_argument("unknown type ." + suffix);
    return found->second;
}

// A name gives its negative number, other text is read as a number, hexadecimal included. The
// caller keeps the low 16 bits, so local (-7) is stored as 0xFFF9.
int32_t Target(const std::string& text)
{
    static const std::map<std::string, int32_t> kTargets = {
        {"self", -1}, {"other", -2}, {"all", -3}, {"noone", -4}, {"global", -5}, {"local", -7}};
    auto found = kTargets.find(text);
    return found != kTargets.end() ? found->second : int32_t(std::stol(text, nullptr, 0));
}

int32_t Function(const std::string& text)
{
    // A leading digit or minus means an id, which is passed on without a check that such a
    // function is registered.
    if (!text.empty() && (std::isdigit(uint8_t(text[0])) || text[0] == '-'))
        return int32_t(std::stol(text, nullptr, 0));
    int id = -1;
    if (!Function_Find(text.c_str(), &id)) throw std::invalid_argument("unknown function " + text);
    return id;
}

// Lowest byte first: 0x0C520000 goes out as 00 00 52 0C.
void Put32(std::vector<uint8_t>& out, uint32_t word)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(word >> (8 * i)));
}

void Put32At(std::vector<uint8_t>& out, size_t at, uint32_t word)
{
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(word >> (8 * i));
}

struct Fixup {
    size_t at;       // the word to patch
    size_t wordPos;  // its position
    std::string label;
    // Kept for the error message, since a missing label shows only after the last line has been
    // read.
    int line;
    bool absolute = false;  // the whole word becomes the label's byte position
};

} // namespace

std::vector<uint8_t> VM_Assemble(const std::string& source)
{
    std::vector<uint8_t> out;
    std::map<std::string, size_t> labels;
    std::vector<Fixup> fixups;
    std::istringstream lines(source);
    std::string text;
    int lineNumber = 0;
    while (std::getline(lines, text)) {
        ++lineNumber;
        const size_t comment = text.find(';');
        if (comment != std::string::npos) text.resize(comment);
        std::istringstream fields(text);
        std::vector<std::string> f;
        for (std::string field; fields >> field;) f.push_back(field);
        if (f.empty()) continue;
        auto fail = [&](const std::string& what) {
            throw std::invalid_argument("line " + std::to_string(lineNumber) + ": " + what);
        };
        if (f[0].back() == ':' && f[0][0] == '@') {
            // A label emits nothing and so stands for the next instruction. The rest of its line
            // is ignored, and a label placed twice keeps the later position.
            labels[f[0].substr(0, f[0].size() - 1)] = out.size();
            continue;
        }
        if (f[0] == "word") {
            Put32(out, uint32_t(std::stoul(f.at(1), nullptr, 0)));
            continue;
        }

        // The mnemonic and its type suffixes.
        std::string mnemonic = f[0];
        std::vector<std::string> suffixes;
        int index = -1;
        // The longest name that ends at a dot or at the end of the mnemonic wins. For push.l both
        // push and push.l match and the latter is kept; push.long matches push alone, leaving the
        // suffix long.
        for (const Op& op : kOps) {
            const size_t length = std::strlen(op.name);
            if (mnemonic.compare(0, length, op.name) == 0 &&
                (mnemonic.size() == length || mnemonic[length] == '.')) {
                // push.l/.g/.b/.i are handlers of their own, not push with a type.
                if (index >= 0 && std::strlen(kOps[index].name) > length) continue;
                index = op.index;
                std::string rest = mnemonic.substr(length);
                suffixes.clear();
                std::istringstream parts(rest);
                for (std::string part; std::getline(parts, part, '.');)
                    if (!part.empty()) suffixes.push_back(part);
            }
        }
        if (index < 0) fail("unknown instruction " + mnemonic);
        const int t1 = suffixes.size() > 0 ? TypeCode(suffixes[0]) : 0;
        const int t2 = suffixes.size() > 1 ? TypeCode(suffixes[1]) : 0;
        // Instruction in the top byte, second type in bits 20 to 23, first type in bits 16 to 19,
        // a missing type counting as 0. For example, add.i.v gives 0x0C520000.
        uint32_t word = (uint32_t(index) << 24) | (uint32_t(t2) << 20) | (uint32_t(t1) << 16);
        std::vector<uint32_t> operand;
        auto arg = [&](size_t i) -> const std::string& {
            if (i >= f.size()) fail("missing operand");
            return f[i];
        };
        auto label = [&](const std::string& name) {
            fixups.push_back({out.size(), out.size(), name, lineNumber});
        };
        // The target goes into the instruction word and the id into the operand's low 28 bits:
        // push.v local 100000 gives 0xA00186A0 as its operand. A target on the stack clears bit
        // 29, an array index clears bit 31. With nooperand nothing is added, so bit 30 of the
        // instruction stays clear too.
        auto reference = [&](size_t first) {
            // target id [index]
            uint32_t ref = 0xA0000000u;
            if (arg(first) == "nooperand") return;
            const std::string& target = arg(first);
            if (target == "stack")
                ref &= ~0x20000000u;
            else
                word |= uint16_t(Target(target));
            ref |= uint32_t(std::stol(arg(first + 1), nullptr, 0)) & 0x0FFFFFFF;
            for (size_t i = first + 2; i < f.size(); ++i) {
                if (f[i] == "[index]") ref &= ~0x80000000u;
                if (f[i] == "nodelete") ref |= 0x10000000u;
            }
            operand.push_back(ref);
        };

        switch (index) {
        case 0:  // push
            if (t1 == 0) {
                const double d = std::stod(arg(1));
                uint64_t raw;
                std::memcpy(&raw, &d, 8);
                // Low half first: push.d 1 gives the operands 0 and 0x3FF00000.
                operand = {uint32_t(raw), uint32_t(raw >> 32)};
            } else if (t1 == 1) {
                const float v = std::stof(arg(1));
                uint32_t raw;
                std::memcpy(&raw, &v, 4);
                operand = {raw};
            } else if (t1 == 3) {
                const uint64_t raw = uint64_t(std::stoll(arg(1), nullptr, 0));
                operand = {uint32_t(raw), uint32_t(raw >> 32)};
            } else if (t1 == 2 && arg(1)[0] == '@') {
                // push.int @label: the label's byte position.
                operand = {0};
                // The instruction word is not yet written, so its operand will stand 4 bytes
                // further on. This is the word to patch, and its zero is only a placeholder.
                fixups.push_back({out.size() + 4, 0, arg(1), lineNumber, true});
            } else if (t1 == 2 || t1 == 4 || t1 == 6 || t1 == 7) {
                operand = {uint32_t(std::stoll(arg(1), nullptr, 0))};
            } else if (t1 == 15) {
                word |= uint16_t(std::stoi(arg(1), nullptr, 0));
            } else if (t1 == 5) {
                reference(1);
            }
            break;
        case 1:
        case 2:
        case 3:
            // Built anew because the letter after push belongs to the instruction's name here and
            // left no type suffix; the type is fixed at 5.
            word = (uint32_t(index) << 24) | (5u << 16);
            operand = {uint32_t(std::stol(arg(1), nullptr, 0))};
            break;
        case 4:
            word = (4u << 24) | (2u << 16) | uint16_t(std::stoi(arg(1), nullptr, 0));
            break;
        case 5:  // pop
            if (t1 == 15)
                word |= uint32_t(uint8_t(std::stoi(arg(1)))) | (uint32_t(uint8_t(std::stoi(arg(2)))) << 8);
            else
                reference(1);
            break;
        case 6:  // dup
            // Bit 15 marks the "at" form, with N in the bits below it. The swap form puts E from
            // bit 8 and F from bit 12, so dup.v swap 2 1 adds 0x1200.
            if (arg(1) == "at")
                word |= 0x8000u | (uint32_t(std::stoi(arg(2))) & 0x7FFF);
            else if (arg(1) == "swap")
                word |= (uint32_t(std::stoi(arg(2))) << 8) | (uint32_t(std::stoi(arg(3))) << 12);
            else
                word |= uint32_t(std::stoi(arg(1))) & 0xFF;
            break;
        case 20:  // shr [logical] [es N]
            for (size_t i = 1; i < f.size(); ++i) {
                if (f[i] == "logical") word |= 0x8000;
                if (f[i] == "es") word |= uint32_t(std::stoi(arg(i + 1))) << 8;
            }
            break;
        case 21: {  // set
            static const std::map<std::string, int> kKinds = {{"lt", 1}, {"le", 2}, {"eq", 3},
                                                              {"ne", 4}, {"ge", 5}, {"gt", 6}};
            auto found = kKinds.find(arg(1));
            word |= uint32_t(found != kKinds.end() ? found->second : std::stoi(arg(1))) << 8;
            break;
        }
        case 22:
        case 23:
        case 24:
        case 26:
            // Must come before the word is written, as the fixup takes the current end of the
            // output for this instruction's position.
            label(arg(1));
            break;
        case 27:
            // Has no label and no fixup: the word is complete as 0x1BF00000.
            if (arg(1) == "drop")
                word = (27u << 24) | (0xF0u << 16);
            else
                label(arg(1));
            break;
        case 25:  // call
            word |= uint16_t(std::stoi(arg(2)));
            operand = {uint32_t(Function(arg(1)))};
            break;
        default:
            // Script-object forms and other sub-kinds by number: "es N".
            if (f.size() > 2 && f[1] == "es") word |= uint32_t(std::stoi(f[2])) << 8;
            break;
        }
        // Bit 30 tells that operand words follow. It is set here from the operand list, so no case
        // above has to set it.
        if (!operand.empty()) word |= 1u << 30;
        Put32(out, word);
        for (uint32_t w : operand) Put32(out, w);
    }
    for (const Fixup& fix : fixups) {
        auto found = labels.find(fix.label);
        if (found == labels.end())
            throw std::invalid_argument("line " + std::to_string(fix.line) + ": no label " + fix.label);
        if (fix.absolute) {
            Put32At(out, fix.at, uint32_t(found->second));
            continue;
        }
        // Counted in words from the branch itself, not from the instruction after it. A bt at byte
        // 8 to a label at byte 0 gets -2 and becomes 0x177FFFFE.
        const int64_t offset = (int64_t(found->second) - int64_t(fix.wordPos)) / 4;
        uint32_t word;
        std::memcpy(&word, &out[fix.at], 4);
        // The offset takes the low 23 bits and overwrites the types there. Bit 23 survives, which
        // is the top bit of the second type: the ~ (8) of pushenv.d.~ stays in the word.
        word = (word & 0xFF800000u) | (uint32_t(offset) & 0x7FFFFF);
        std::memcpy(&out[fix.at], &word, 4);
    }
    return out;
}
