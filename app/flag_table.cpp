/*
 * Walks the command-line words from left to right, finds each one's row and hands the value to
 * that row's apply, stopping at the first failure. Nothing undoes what earlier rows already did to
 * the options by then. The usage text takes its own path through the same rows: FormItems picks
 * and spells the items of one form, and Wrapped lays them out in lines. No state is kept between
 * calls.
 */
#include "app/flag_table.h"

#include "engine/log/escaped.h"

namespace pulpline {

namespace {

// The result points into the caller's rows and is valid only while they are. The first match wins.
// Without the test for an empty alias, an empty argument would match a row that has none.
const FlagRow* FindRow(std::span<const FlagRow> rows, std::string_view arg) {
    for (const FlagRow& row : rows)
        if (arg == row.name || (!row.alias.empty() && arg == row.alias)) return &row;
    return nullptr;
}

std::string Spelled(const FlagRow& row) {
    std::string text(row.name);
    if (row.value == FlagValue::Required) text += " " + std::string(row.valueName);
    if (row.value == FlagValue::Optional) text += " [" + std::string(row.valueName) + "]";
    return text;
}

// The usage items of one form: a required flag alone and first, optional ones bracketed, a flag
// offered instead of the next one in the same bracket.
std::vector<std::string> FormItems(std::span<const FlagRow> rows, FlagShown FlagRow::*shown) {
    std::vector<std::string> required, optional;
    std::string alternatives;
    for (const FlagRow& row : rows) {
        if (row.*shown == FlagShown::No) continue;
        if (row.*shown == FlagShown::Required) {
            required.push_back(Spelled(row));
            continue;
        }
        alternatives += (alternatives.empty() ? "" : " | ") + Spelled(row);
        if (row.orNext) continue;
        optional.push_back("[" + alternatives + "]");
        alternatives.clear();
    }
    required.insert(required.end(), optional.begin(), optional.end());
    return required;
}

// "lead" then the items, a line broken before an item that would pass kUsageWidth; continued lines are
// indented to the first item.
std::string Wrapped(const std::string& lead, const std::vector<std::string>& items) {
    const std::string indent(lead.size(), ' ');
    std::string text = lead, line = lead;
    bool first = true;
    for (const std::string& item : items) {
        // The 1 counts the joining space: a line of 90 takes an item of 5 (96 in all), while one
        // of 6 breaks it. Testing `first` keeps an overlong item from leaving an empty line above
        // itself.
        if (!first && line.size() + 1 + item.size() > kUsageWidth) {
            text += "\n" + indent;
            line = indent;
            first = true;
        }
        const std::string piece = (first ? "" : " ") + item;
        text += piece;
        line += piece;
        first = false;
    }
    return text;
}

}  // namespace

bool ApplyFlags(std::span<const FlagRow> rows, const std::vector<std::string>& args, Options& o,
                std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const FlagRow* row = FindRow(rows, arg);
        if (!row) {
            error = "unknown flag \"" + Escaped(arg) + "\"";
            return false;
        }
        std::string value;
        if (row->value == FlagValue::Required) {
            if (i + 1 >= args.size()) {
                error = Escaped(arg) + " needs a value";
                return false;
            }
            // Stepping i here keeps the loop from reading the value as a flag of its own.
            value = args[++i];
        } else if (row->value == FlagValue::Optional && i + 1 < args.size() &&
                   args[i + 1].rfind("--", 0) != 0) {
            value = args[++i];
        }
        if (!row->apply(o, arg, value, error)) return false;
    }
    return true;
}

std::string UsageText(std::span<const FlagRow> rows) {
    // Both leads are 16 characters long, so the items of the two forms line up.
    return Wrapped("usage: pulpline ", FormItems(rows, &FlagRow::inPlay)) + "\n" +
           Wrapped("       pulpline ", FormItems(rows, &FlagRow::inCheck));
}

}  // namespace pulpline
