/*
 * Maps each ValueKind to its storage divisor, its shown decimals and its enumerator name, each
 * through a switch over every enumerator.
 */
#include "chapters/valuekind.h"

int StorageScale(ValueKind kind)
{
    switch (kind) {
    case ValueKind::SquareMetres:
    case ValueKind::Hectares:
        return 100;
    case ValueKind::Kilograms:
        return 1000;
    case ValueKind::AreaHaAri:
    case ValueKind::WholeNumber:
    case ValueKind::MaterialCode:
    case ValueKind::BuildYear:
        return 1;
    case ValueKind::FreeText:
        break;
    }
    // FreeText falls through to 0, meaning no numeric scale; a value outside the enumeration also
    // ends here.
    return 0;
}

int ShownDecimals(ValueKind kind)
{
    switch (kind) {
    case ValueKind::AreaHaAri:
    case ValueKind::SquareMetres:
    case ValueKind::Hectares:
        return 2;
    case ValueKind::Kilograms:
        return 3;
    case ValueKind::WholeNumber:
    case ValueKind::MaterialCode:
    case ValueKind::BuildYear:
    case ValueKind::FreeText:
        break;
    }
    // Kinds stored as whole units show no decimals. Kilograms, with scale 1000, shows 3, so stored
    // 2500 reads 2.500.
    return 0;
}

const char *ValueKindName(ValueKind kind)
{
    switch (kind) {
    case ValueKind::AreaHaAri:
        return "AreaHaAri";
    case ValueKind::SquareMetres:
        return "SquareMetres";
    case ValueKind::Hectares:
        return "Hectares";
    case ValueKind::Kilograms:
        return "Kilograms";
    case ValueKind::WholeNumber:
        return "WholeNumber";
    case ValueKind::MaterialCode:
        return "MaterialCode";
    case ValueKind::BuildYear:
        return "BuildYear";
    case ValueKind::FreeText:
        return "FreeText";
    }
    // An empty name comes back only for a value outside the enumeration.
    return "";
}
