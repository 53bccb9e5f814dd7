#pragma once

#include <string_view>

namespace F2 {

// Role names by which models answer data. Models compare roles by text.
namespace Role {
inline constexpr std::string_view Display = "display";
inline constexpr std::string_view Classes = "classes";
inline constexpr std::string_view ClassesDisabled = "classes_disabled";
inline constexpr std::string_view ClassesSelected = "classes_selected";
inline constexpr std::string_view Attributes = "attributes";
inline constexpr std::string_view AttributesDisabled = "attributes_disabled";
inline constexpr std::string_view AttributesSelected = "attributes_selected";
inline constexpr std::string_view AlternateRowAttributes = "alt_row_attributes";
inline constexpr std::string_view AlternateRowClasses = "alt_row_classes";
inline constexpr std::string_view AlternateColAttributes = "alt_col_attributes";
inline constexpr std::string_view AlternateColClasses = "alt_col_classes";
inline constexpr std::string_view Template = "template";
inline constexpr std::string_view SizeHint = "size_hint";
inline constexpr std::string_view Enabled = "enabled";
inline constexpr std::string_view Localization = "localization";
inline constexpr std::string_view Data = "data";
inline constexpr std::string_view Sort = "sort";
inline constexpr std::string_view Icon = "icon";
inline constexpr std::string_view HoverBackgroundColor = "hover_background_color";
inline constexpr std::string_view HoverBackground = "hover_background";
inline constexpr std::string_view SelectionBackgroundColor = "selection_background_color";
inline constexpr std::string_view SelectionBackground = "selection_background";
inline constexpr std::string_view ExpandedBackgroundColor = "expanded_background_color";
inline constexpr std::string_view ExpandedBackground = "expanded_background";
inline constexpr std::string_view AnimationSupressed = "animation_suppressed";

namespace Header {
inline constexpr std::string_view FixedColumnWidth = "header_column_width";
inline constexpr std::string_view MinColumnWidth = "header_min_column_width";
inline constexpr std::string_view MaxColumnWidth = "header_max_width";
inline constexpr std::string_view ColumnWeight = "header_column_weight";
inline constexpr std::string_view ColumnVisibility = "header_column_visibility";
inline constexpr std::string_view ColumnResizable = "header_column_resizable";
inline constexpr std::string_view ColumnOverwritesSizeHint = "header_column_overwrites_size_hint";
inline constexpr std::string_view ColumnFixedPosition = "header_column_fixed_";
inline constexpr std::string_view ColumnSortable = "header_column_sortable";
} // namespace Header

// The process-wide copy of a role name: equal texts give the same characters, which live until
// the program ends. Models that keep role names as views keep views of these, so a role passed
// as a temporary string never dangles. Any thread may call it.
std::string_view intern(std::string_view role);

} // namespace Role

} // namespace F2
