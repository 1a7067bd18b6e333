/*
 * Holds a record's field definitions as a vector of owned KroField slots, any of which may still
 * be empty, and fills their values from fixed-position record text. setFieldCount sizes the slots
 * and has to come first, because defineField refuses any index outside that count by setting
 * kFieldOutOfRangeBit. Fields are then reached by index or by alias, with caseSensitive_ choosing
 * how aliases compare. unpack cuts each defined field's value out of a record text by its 1-based
 * start and its length, and assign copies another record's definitions but not its values.
 */
#include "records/KroRecord.h"

#include <cstdio>
#include <stdexcept>

#include "core/SuiteText.h"
#include "core/Text.h"
#include "platform/ModalMessageBox.h"

namespace {

// setId turns the first occurrence of this two-character marker, a backslash followed by b, into
// one blank.
constexpr std::string_view kBlankMark = "\\b";

}  // namespace

KroRecord::KroRecord(ModalMessageBox* messageBox) : messageBox_(messageBox) {}

KroRecord::~KroRecord() = default;

const char* KroRecord::errorText(int bit) const {
    switch (bit) {
        case kFieldOutOfRangeBit:
            return "Numero di campo esterno all'intervallo dichiarato";
        case kRecordTooLongBit:
            return "Superata la dimensione dichiarata per il record ";
        default:
            return "Errore non definito ";
    }
}

// Every existing field is dropped, defined or not, and count empty slots take their place; a zero
// or negative count leaves the record with no slots at all.
void KroRecord::setFieldCount(int count) {
    fields_.clear();
    if (count > 0) {
        fields_.resize(static_cast<std::size_t>(count));
    }
}

void KroRecord::clearFields() {
    fields_.clear();
}

// The first definition of a slot creates its field and later ones update it, so a null description
// or alias keeps the earlier text. A null typeName gives ftString, whereas the five-argument form
// below passes the text "ftUnknown" to KroFieldType::parse.
bool KroRecord::defineField(int index, const char* description, const char* alias, int length,
                            int start, const char* typeName) {
    if (index < 0 || index >= count()) {
        status_.set(kFieldOutOfRangeBit);
        return false;
    }
    std::unique_ptr<KroField>& slot = fields_[static_cast<std::size_t>(index)];
    if (!slot) {
        slot = std::make_unique<KroField>();
    }
    if (description != nullptr) {
        slot->setDescription(description);
    }
    slot->setStart(start);
    slot->setLength(length);
    slot->setType(typeName != nullptr ? KroFieldType::parse(typeName) : KroFieldType::ftString);
    if (alias != nullptr) {
        slot->setAlias(alias);
    }
    return true;
}

bool KroRecord::defineField(int index, const char* description, const char* alias, int length,
                            int start) {
    return defineField(index, description, alias, length, start, "ftUnknown");
}

// The message box appears only for an index outside the slots; an index inside them whose slot was
// never defined still returns null, silently. For example, field(7) on a record of 5 slots shows
// "Tentativo di lettura del campo n.7".
KroField* KroRecord::field(int index) {
    if (index < 0 || index >= count()) {
        if (messageBox_ != nullptr) {
            char message[64];
            std::snprintf(message, sizeof message, "Tentativo di lettura del campo n.%d", index);
            messageBox_->show(text::toWide(message), u"Errore!",
                              ModalMessageBox::kOk | ModalMessageBox::kIconError);
        }
        return nullptr;
    }
    return fields_[static_cast<std::size_t>(index)].get();
}

const KroField* KroRecord::definedField(int index) const {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return fields_[static_cast<std::size_t>(index)].get();
}

bool KroRecord::aliasMatches(const KroField& field, std::string_view alias) const {
    if (field.alias() == nullptr) {
        return false;
    }
    return caseSensitive_ ? alias == field.alias()
                          : suitetext::sameIgnoringCase(alias, field.alias());
}

// The scan goes in index order and stops at the first match, so when two fields share an alias the
// lower index wins; slots that are undefined, and fields without an alias, are passed over.
int KroRecord::indexOfAlias(std::string_view alias) const {
    for (int i = 0; i < count(); ++i) {
        const KroField* candidate = definedField(i);
        if (candidate != nullptr && aliasMatches(*candidate, alias)) {
            return i;
        }
    }
    return -1;
}

KroField* KroRecord::fieldByAlias(std::string_view alias) {
    const int index = indexOfAlias(alias);
    return index < 0 ? nullptr : fields_[static_cast<std::size_t>(index)].get();
}

// The message names both the alias asked for and typeName_, so the failing record type can be told
// apart.
KroField* KroRecord::fieldByAliasOrThrow(std::string_view alias) {
    KroField* found = fieldByAlias(alias);
    if (found == nullptr) {
        throw std::runtime_error("Campo " + std::string(alias) + " non previsto sul record " +
                                 typeName_);
    }
    return found;
}

void KroRecord::clearValues() {
    for (const std::unique_ptr<KroField>& slot : fields_) {
        if (slot) {
            slot->clearValue();
        }
    }
}

// Start is 1-based. A field whose start is below 1 or past the end of the text has its value
// cleared; otherwise substr shortens the value at the end of the text, and a length of zero or
// less gives an empty value. On "ABCDEFG" with length 4, start 3 gives "CDEF", start 7 gives "G"
// and start 8 clears.
void KroRecord::unpack(std::string_view recordText) {
    for (const std::unique_ptr<KroField>& slot : fields_) {
        if (!slot) {
            continue;
        }
        const int start = slot->start();
        if (start < 1 || recordText.size() < static_cast<std::size_t>(start)) {
            slot->clearValue();
            continue;
        }
        slot->setValue(recordText.substr(static_cast<std::size_t>(start) - 1,
                                         slot->length() > 0 ? slot->length() : 0));
    }
}

// Only the first marker is replaced: "AB\bCD\b" becomes "AB CD\b".
void KroRecord::setId(std::string_view text) {
    identifier_ = text;
    const std::size_t mark = identifier_.find(kBlankMark);
    if (mark != std::string::npos) {
        // A char, not " ": GCC 12 at -O3 reports a false -Wrestrict inside
        // libstdc++ for a string literal replacing part of a string.
        identifier_.replace(mark, kBlankMark.size(), 1, ' ');
    }
}

// The self-check matters because setFieldCount clears this record's slots before the loop reads
// them. Both the definitions and the values held here are replaced.
void KroRecord::assign(const KroRecord& other) {
    if (&other == this) {
        return;
    }
    // The identifier is copied as it is: it was made with setId already, and
    // a second replacement would change a "\b" that the first one left.
    identifier_ = other.identifier_;
    typeName_ = other.typeName_;
    caseSensitive_ = other.caseSensitive_;
    setFieldCount(other.count());
    for (int i = 0; i < other.count(); ++i) {
        const KroField* source = other.definedField(i);
        if (source == nullptr) {
            continue;
        }
        defineField(i, source->description(), source->alias(), source->length(), source->start());
        // The slot is never null at this point, because defineField has just created it. The type
        // is set here because the five-argument defineField parsed "ftUnknown".
        fields_[static_cast<std::size_t>(i)]->setType(source->type());
    }
}
