#pragma once

// How a chapter value is shown, entered and stored. Every value is kept as an integer in its
// smallest unit; the kind says which unit and how a grid cell shows it.
enum class ValueKind {
    AreaHaAri,    // two cells, whole hectares and ares with two decimals; stored in square metres
    SquareMetres, // square metres with two decimals; stored × 100
    Hectares,     // hectares with two decimals; stored × 100
    Kilograms,    // kilograms with three decimals; stored × 1000
    WholeNumber,  // trees, heads, pieces
    MaterialCode, // building material 1 to 5 (BuildingMaterials)
    BuildYear,    // a calendar year
    FreeText      // a text column
};

// What a stored integer is divided by to give the shown value (1 for whole numbers and for
// areas, whose two cells are converted by AreaFromCells/AreaToCells; 0 for text).
int StorageScale(ValueKind kind);

// Decimals a one-cell value is shown with (for an area: those of its ari cell).
int ShownDecimals(ValueKind kind);

// The kind's name as written in code ("AreaHaAri"), for messages and tests.
const char *ValueKindName(ValueKind kind);
