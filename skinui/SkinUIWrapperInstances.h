/*
 * Keeps each source that includes it from instantiating the listed wrappers' non-inline members,
 * leaving those calls to be resolved by the linker. An entry is matched by its exact type: owner,
 * description types, value types and converter all count. A wrapper that is not listed still works
 * where its bodies are visible, but is then compiled by each user. A listed one without a
 * definition compiles everywhere and fails only at link time. The includes come first because each
 * owner and value type has to be declared before an entry can name it.
 */
#pragma once

// The capture value wrappers that the skin UI element handler publishes, declared here so that the
// publishing sources use them without compiling them. Three units compile each once, by owner
// group: SkinUILayoutWrapperInstances.cpp (layout cells and options), SkinUITextWrapperInstances.cpp
// (fonts, colour channels, SVG) and SkinUIWidgetWrapperInstances.cpp (widgets, windows, sub-skins,
// input state, controls and viewers). A new wrapper instance of this folder is added here and to
// its group's unit.

#include "graphics/ColorDrawer.h"
#include "graphics/GraphicsBase.h"
#include "graphics/ImageResources.h"
#include "gui/controls/ImageGroupBox.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/TableLayoutCell.h"
#include "gui/widgets/LightWidgets.h"
#include "skin/SkinAttributes.h"
#include "skinui/ColorChannels.h"
#include "skinui/SkinUI.h"
#include "skinui/SkinUIElementsHandler.h"
#include "core/MessageLog.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "gui/core/LightWidget.h"
#include "gui/core/WidgetInterfaces.h"
#include "gui/layout/LightWidgetLayoutCell.h"
#include "gui/layout/WidgetLayoutCell.h"
#include "skin/SkinParser.h"
#include "skin/factory/ActionWrappers.h"
#include "skin/model/SkinModel.h"
#include "core/Command.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/controls/ControlInterfaces.h"
#include "datamodel/controls/ParamViewerConfig.h"
#include "graphics/FontManager.h"
#include "gui/controls/WidgetStates.h"
#include "skin/factory/ConnectCommands.h"
#include "skinui/SkinUIFactory.h"
#include "core/CharString.h"
#include "core/DynamicObject.h"
#include "core/Paths.h"
#include "graphics/ImageGraphics.h"
#include "gui/layout/LayoutCell.h"
#include "skin/factory/ValueWrappers.h"
#include "skinui/SkinWidget.h"
#include "skinui/SkinWidgetOpenList.h"
#include "datamodel/description/StringInfo.h"
#include "skinui/CustomWidgetParser.h"
#include "skinui/SkinUIVocabularies.h"
#include "skinui/PlotObjects.h"
#include "gui/plots/Ruler.h"
#include "skinui/SubSkinLightWidget.h"
#include "skinui/SubSkinPersistentData.h"
#include "core/Ownership.h"
#include "graphics/Cursor.h"
#include "gui/core/WidgetDrawers.h"
#include "gui/win32/WidgetBase.h"
#include "gui/support/ResourcesManager.h"
#include "gui/win32/WindowInterfaces.h"
#include "skinui/DragDropCaptures.h"
#include "skinui/WidgetInputWrappers.h"
#include "gui/win32/GenericWindow.h"
#include "skinui/WindowController.h"
#include "gui/controls/TextDrawer.h"
#include "gui/widgets/TextEditBox.h"
#include "skinui/FontProperties.h"
#include "skinui/ScriptCanvasGraphics.h"
#include "skinui/SvgElement.h"
#include "datamodel/controls/FunctionViewers.h"
#include "datamodel/controls/ParamControl.h"
#include "gui/controls/ImageParamButton.h"
#include "gui/controls/ParamScratchPad.h"
#include "gui/controls/InvisibleParamControls.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownListWidgetBase.h"
#include "gui/opengl/GUI3DObjectViewer.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"

namespace Orvel
{
// The arguments read in this order: the owner whose accessors are called, the read-only
// description interface, the description class, the type the getter returns, the type the setter
// takes, and the converter. A use may leave the converter to its default, as CPlotValueWrapper
// does, but the line here has to name the type that results. This owner belongs to the colour
// group and is not compiled with the layout entries that follow.
extern template class DataModel::TCaptureValueWrapper<::Orvel::Graphics::CColorDrawer, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, double, DataModel::DefaultGetValueConverter<double, double, double>>;
// The converter names the getter's type first and the published type second, so a cell's int is
// published as a double. In the writable entries the third argument equals the setter's type, int
// here.
extern template class DataModel::TCaptureValueWrapper<::Orvel::Layout::ILayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
// The read-only template takes one value type instead of two because there is no setter to
// describe. Owner, descriptions and converter are those of the writable line above.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::ILayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
// The second read-only int wrapper of the same owner, with double as the last converter argument.
// Which of the two a source uses follows from the converter it names, so both have to stay listed.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::ILayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, double>>;
// The bool is published as a double too. By the language's conversions true becomes 1.0 and false
// 0.0, while in the other direction every non-zero number counts as true, so 0.5 does as well.
extern template class DataModel::TCaptureValueWrapper<::Orvel::Layout::ILayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::ILayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TCaptureValueWrapper<::Orvel::Layout::ILayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, double, DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::ILayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
// The read-only partner of the first entry, separated from it by the layout cell's lines. Search
// by owner and not by neighbourhood before adding an entry, or an instance may be listed twice.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Graphics::CColorDrawer, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
// Starts ten writable layout entries whose read-only partners follow as a block of ten in the same
// order. A pair added to one block is easiest to check if it takes the same position in the other.
extern template class DataModel::TCaptureValueWrapper<::Orvel::GUI::CWidgetLayoutCellBase, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// The getter and setter types differ here: the owner returns the enumeration but takes a plain
// int. An enumerator with the value 2 would be published as 2.0 and come back to the setter as the
// int 2, so the cast to the enumeration is left to the owner's side.
extern template class DataModel::TCaptureValueWrapper<::Orvel::Layout::CGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Layout::ELayoutType, int, DataModel::DefaultGetValueConverter<::Orvel::Layout::ELayoutType, double, int>>;
// The same owner as above but another value type, hence another class. One owner needs an entry
// for each combination of getter type, setter type and converter that it publishes.
extern template class DataModel::TCaptureValueWrapper<::Orvel::Layout::CGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TCaptureValueWrapper<::Orvel::Layout::CGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
// The owner changes from the concrete group cell to its interface. Accessors declared on the
// interface are wrapped with the interface as owner, so moving an accessor between the two types
// changes which instance its wrapper needs.
extern template class DataModel::TCaptureValueWrapper<::Orvel::Layout::IGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Core::Align::EHAlign, int, DataModel::DefaultGetValueConverter<::Orvel::Core::Align::EHAlign, double, int>>;
// The horizontal and vertical alignments are separate enumerations, and both setters take an int.
// The getter type alone keeps the two instances apart; an int handed to the wrong setter would not
// be caught by the types.
extern template class DataModel::TCaptureValueWrapper<::Orvel::Layout::IGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Core::Align::EVAlign, int, DataModel::DefaultGetValueConverter<::Orvel::Core::Align::EVAlign, double, int>>;
// Looks like the int entry of the concrete group cell a few lines up, but the owner is the
// interface. They are two classes, and neither is a duplicate.
extern template class DataModel::TCaptureValueWrapper<::Orvel::Layout::IGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
// The options object has alignment accessors of its own, so both enumerations appear again with it
// as owner. Its remaining writable entry is a double, where the group cell interface has an int.
extern template class DataModel::TCaptureValueWrapper<::Orvel::Layout::ILayoutOptions, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Core::Align::EHAlign, int, DataModel::DefaultGetValueConverter<::Orvel::Core::Align::EHAlign, double, int>>;
extern template class DataModel::TCaptureValueWrapper<::Orvel::Layout::ILayoutOptions, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Core::Align::EVAlign, int, DataModel::DefaultGetValueConverter<::Orvel::Core::Align::EVAlign, double, int>>;
extern template class DataModel::TCaptureValueWrapper<::Orvel::Layout::ILayoutOptions, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, double, DataModel::DefaultGetValueConverter<double, double, double>>;
// First of the read-only block. A writable wrapper is not enough for a value without a setter, and
// an entry for the writable template does not extend to members it inherits, so the read-only
// forms are declared separately.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::GUI::CWidgetLayoutCellBase, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// No setter type appears in this form, yet the converter still ends in int. That third argument
// makes it agree with the writable enumeration entry; with double there it would be a different
// class.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::CGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Layout::ELayoutType, DataModel::DefaultGetValueConverter<::Orvel::Layout::ELayoutType, double, int>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::CGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::CGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
// Enumerations are published as numbers in the read-only form as well, so a reader gets the
// numeric value of the enumerator. Renumbering the enumeration would therefore change what readers
// see, although no line here would change.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::IGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Core::Align::EHAlign, DataModel::DefaultGetValueConverter<::Orvel::Core::Align::EHAlign, double, int>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::IGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Core::Align::EVAlign, DataModel::DefaultGetValueConverter<::Orvel::Core::Align::EVAlign, double, int>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::IGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
// Three read-only entries for the options object close the layout block. The units for the other
// groups compile what follows, so a change below this block does not touch the definitions in the
// layout unit.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::ILayoutOptions, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Core::Align::EHAlign, DataModel::DefaultGetValueConverter<::Orvel::Core::Align::EHAlign, double, int>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::ILayoutOptions, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Core::Align::EVAlign, DataModel::DefaultGetValueConverter<::Orvel::Core::Align::EVAlign, double, int>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::ILayoutOptions, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
// The state object is the owner, not the widget that shows it. The wrapper is tied to the class on
// which the bool accessors are declared, and a source that wraps the same flag through another
// class needs another entry.
extern template class DataModel::TCaptureValueWrapper<::Orvel::GUI::CPushableWidgetState, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::GUI::CPushableWidgetState, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// The skin widget is used through its interface, so one pair of double entries serves whatever
// class implements it.
extern template class DataModel::TCaptureValueWrapper<::Orvel::AppEngine::ISkinWidget, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, double, DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::ISkinWidget, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
// Read-only with double as the last converter argument, and with no writable bool entry for this
// owner. A setter for such a flag would need a writable line and also a read-only line ending in
// bool, as the other writable entries have.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::ISkinWidget, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, double>>;
// A sub-skin publishes a flag and a text, two kinds of value with different description types.
// This is the flag, described as a numeric parameter.
extern template class DataModel::TCaptureValueWrapper<::Orvel::AppEngine::CGUISubSkinLightWidget, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// Texts use the string description pair in place of the parameter pair, and the converter has char
// const* throughout, so no number is involved. The two description types have to change together
// with the value type, as they do in each text entry below.
extern template class DataModel::TCaptureValueWrapper<::Orvel::AppEngine::CGUISubSkinLightWidget, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, char const*, char const*, DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::CGUISubSkinLightWidget, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// The value is a bare pointer, with neither a length nor an owner in its type. A getter wrapped
// this way has to return text that outlives the call, because nothing in the signature can release
// it.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::CGUISubSkinLightWidget, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, char const*, DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
// The drag source is published read-only, with a bool and an int form. Both converters end in
// double, so they are different classes from forms that end in the getter's own type.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::CModelDragSourceCapture, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, double>>;
// An int getter published as a double loses nothing, as a double holds each 32-bit integer
// exactly.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::CModelDragSourceCapture, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, double>>;
// The drop target repeats the two forms of the drag source with its own class as owner. The two
// captures share no instance, so a value type added to both needs two lines here and two
// definitions.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::CModelDropTargetCapture, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, double>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::CModelDropTargetCapture, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, double>>;
// Input state is read-only throughout this group: key events, mouse buttons and mouse position
// have no writable entry. A skin can follow these values, but no setter is published for them
// through the listed wrappers.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::CWidgetKeyEventsWrapper, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
// The key events wrapper is the one input owner here that also publishes a text, so it needs a
// string entry beside its numeric one.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::CWidgetKeyEventsWrapper, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, char const*, DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
// Buttons and position are both read as double although they come from separate owners. Several
// accessors of one owner can share a line, since the accessor is given to the wrapper's
// constructor and is not part of its type.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::CWidgetMouseButtonsState, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::CWidgetMousePositionWrapper, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
// A read-only bool whose converter ends in double, like the flag of the skin widget. Replacing
// that last argument by bool would leave the present users without a matching declaration.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::GUI::IWidgetBase, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, double>>;
// The 3-D object interface is wrapped by itself, so its flags and numbers work alike for each
// class that implements it.
extern template class DataModel::TCaptureValueWrapper<::Orvel::GUI::IObject, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// The accessors work in float while the published value is a double. A number that passes through
// a float comes back rounded: 0.1 is read again as about 0.10000000149. Comparing a value just set
// with the one read back for equality can therefore fail.
extern template class DataModel::TCaptureValueWrapper<::Orvel::GUI::IObject, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, float, float, DataModel::DefaultGetValueConverter<float, double, float>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::GUI::IObject, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// Widening a float to a double is exact, so the read-only form adds no error beyond the precision
// the float already had.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::GUI::IObject, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, float, DataModel::DefaultGetValueConverter<float, double, float>>;
// The window controller needs six entries: a flag, a number and a text, each writable and
// read-only. The three writable ones come first and the read-only ones follow in the same order.
extern template class DataModel::TCaptureValueWrapper<::Orvel::AppEngine::CWindowController, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TCaptureValueWrapper<::Orvel::AppEngine::CWindowController, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, double, DataModel::DefaultGetValueConverter<double, double, double>>;
// Both getter and setter deal in char const*. The setter receives a pointer only, so an owner that
// wants to keep the text past the call has to copy it.
extern template class DataModel::TCaptureValueWrapper<::Orvel::AppEngine::CWindowController, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, char const*, char const*, DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::CWindowController, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::CWindowController, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::CWindowController, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, char const*, DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
// From here many entries are written with the full name from the global namespace. Inside this
// namespace the short and the long spelling name the same template, so a line that differs only in
// this is a duplicate and not a new instance.
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::AppEngine::CScriptCanvasGraphics, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
// The text drawer itself is the owner here, separate from the font wrapper around the same drawer
// further down. A number of the drawer and a number of its font thus go through different
// instances, though both are double.
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::Graphics::CTextDrawer, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::CScriptCanvasGraphics, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
// The owner is itself a template instance. The line covers the members of the value wrapper around
// it, not those of FontWrapper, which are still instantiated wherever they are used.
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::AppEngine::CScriptCanvasGraphics>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
// A font publishes three value types, double, int and text, and this is the int one. The converter
// ends in int, matching the writable int entry for the same owner below.
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::AppEngine::CScriptCanvasGraphics>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, int, ::Orvel::DataModel::DefaultGetValueConverter<int, double, int>>;
// The text of the font set takes the string descriptions. Leaving the parameter descriptions in
// when copying a neighbouring line would name a type that no publishing source asks for.
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::AppEngine::CScriptCanvasGraphics>, ::Orvel::DataModel::Objects::IConstStringInfo, ::Orvel::DataModel::Objects::CStringInfo, char const*, ::Orvel::DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
// The edit box is wrapped through its base class, so the widgets derived from it can share these
// instances as long as the source names the base as the argument of the font wrapper.
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::GUI::Widgets::CTextEditBoxBase>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::GUI::Widgets::CTextEditBoxBase>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, int, ::Orvel::DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::GUI::Widgets::CTextEditBoxBase>, ::Orvel::DataModel::Objects::IConstStringInfo, ::Orvel::DataModel::Objects::CStringInfo, char const*, ::Orvel::DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
// The same three forms for the font of a text drawer. The argument inside FontWrapper is all that
// tells these lines from the two sets above, so check that inner name first when an entry seems to
// be there already.
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::Graphics::CTextDrawer>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::Graphics::CTextDrawer>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, int, ::Orvel::DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::Graphics::CTextDrawer>, ::Orvel::DataModel::Objects::IConstStringInfo, ::Orvel::DataModel::Objects::CStringInfo, char const*, ::Orvel::DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
// Read-only partner of the text drawer's own double entry, placed after the font sets. It has no
// FontWrapper around the owner and cannot replace the font's double entry above.
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::Graphics::CTextDrawer, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
// The writable font sets begin here, in the order edit box, text drawer, script canvas, while the
// read-only sets above begin with the script canvas. Pairs are to be matched by owner here, not by
// position.
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::GUI::Widgets::CTextEditBoxBase>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::GUI::Widgets::CTextEditBoxBase>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, int, int, ::Orvel::DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::GUI::Widgets::CTextEditBoxBase>, ::Orvel::DataModel::Objects::IConstStringInfo, ::Orvel::DataModel::Objects::CStringInfo, char const*, char const*, ::Orvel::DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
// A font setter changes the drawer through the wrapper, so the owner in the type is FontWrapper
// and not the drawer. That is why the drawer's own writable entry does not cover its font.
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::Graphics::CTextDrawer>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::Graphics::CTextDrawer>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, int, int, ::Orvel::DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::Graphics::CTextDrawer>, ::Orvel::DataModel::Objects::IConstStringInfo, ::Orvel::DataModel::Objects::CStringInfo, char const*, char const*, ::Orvel::DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
// Completes the script canvas set: with the three read-only lines above it has six font entries,
// besides the two for the canvas's own numbers.
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::AppEngine::CScriptCanvasGraphics>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::AppEngine::CScriptCanvasGraphics>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, int, int, ::Orvel::DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::AppEngine::CScriptCanvasGraphics>, ::Orvel::DataModel::Objects::IConstStringInfo, ::Orvel::DataModel::Objects::CStringInfo, char const*, char const*, ::Orvel::DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
// The SVG widget publishes texts and numbers. Its text pair stands first and uses the short
// spelling, the number pair after it the long one; they differ by value type and not by spelling.
extern template class DataModel::TCaptureValueWrapper<::Orvel::AppEngine::CSvgLightWidget, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, char const*, char const*, DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::CSvgLightWidget, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, char const*, DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
// The number pair has to be listed although the owner already appears above, because the value
// type and the description types are part of the instance.
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::AppEngine::CSvgLightWidget, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::CSvgLightWidget, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
// The viewer configuration is reached through its interface, with an int pair and a double pair. A
// setting declared as int stays int at the accessor even though it is published as a double.
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::DataModel::Controls::IParamViewerConfig, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, int, int, ::Orvel::DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::DataModel::Controls::IParamViewerConfig, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, int, ::Orvel::DataModel::DefaultGetValueConverter<int, double, int>>;
// The double pair is for settings that may carry a fraction. Changing an accessor from int to
// double moves it from the pair above to this one without needing a new entry.
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::DataModel::Controls::IParamViewerConfig, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::DataModel::Controls::IParamViewerConfig, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
// A control's value can be set, so it has the writable and the read-only form. A viewer, two lines
// down, has the read-only one alone.
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::DataModel::Controls::IParamControl, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::DataModel::Controls::IParamControl, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
// No writable entry goes with this one. Publishing a settable number of a viewer through this
// interface would need a new line here and its definition in the unit of the group.
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::DataModel::Controls::IParamViewer, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
// The curve viewer publishes flags only, as a writable and read-only pair whose converters both
// end in bool.
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::DataModel::Controls::ICurveViewer, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, bool, bool, ::Orvel::DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::DataModel::Controls::ICurveViewer, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, bool, ::Orvel::DataModel::DefaultGetValueConverter<bool, double, bool>>;
// The concrete button class is the owner. Another button class with an equal flag, such as the
// invisible one below, has its own pair because the owner takes part in the type.
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::DataModel::GUIWidgets::CGUIImageParamButton, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, bool, bool, ::Orvel::DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::DataModel::GUIWidgets::CGUIImageParamButton, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, bool, ::Orvel::DataModel::DefaultGetValueConverter<bool, double, bool>>;
// The scratch pad uses int for both getter and setter, so its published number cannot keep a
// fraction: a value such as 2.5 has no int equal to it.
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::DataModel::GUIWidgets::CParamScratchPad, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, int, int, ::Orvel::DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::DataModel::GUIWidgets::CParamScratchPad, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, int, ::Orvel::DataModel::DefaultGetValueConverter<int, double, int>>;
// The same shape as the image button's pair. The two classes are unrelated as template arguments,
// so joining the pairs would require wrapping a common type that declares the accessors.
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::DataModel::GUIWidgets::CGUIInvisibleParamButton, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, bool, bool, ::Orvel::DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::DataModel::GUIWidgets::CGUIInvisibleParamButton, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, bool, ::Orvel::DataModel::DefaultGetValueConverter<bool, double, bool>>;
// Fonts appear again, now for a button, with the read-only forms before the writable ones. A
// further owner whose font is published in full needs the same six lines: double, int and text,
// each read-only and writable.
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::GUI::Widgets::CButton>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::GUI::Widgets::CButton>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, int, ::Orvel::DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::GUI::Widgets::CButton>, ::Orvel::DataModel::Objects::IConstStringInfo, ::Orvel::DataModel::Objects::CStringInfo, char const*, ::Orvel::DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
// The writable half of the button's font. The setter types equal the getter types here, unlike the
// layout enumerations, where the setter takes an int.
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::GUI::Widgets::CButton>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::GUI::Widgets::CButton>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, int, int, ::Orvel::DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::GUI::Widgets::CButton>, ::Orvel::DataModel::Objects::IConstStringInfo, ::Orvel::DataModel::Objects::CStringInfo, char const*, char const*, ::Orvel::DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
// The drop-down list is wrapped through its base class, like the edit box. Naming a derived list
// in FontWrapper would ask for an instance that has no entry here.
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::GUI::Widgets::CDropDownListWidgetBase>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::GUI::Widgets::CDropDownListWidgetBase>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, int, ::Orvel::DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::GUI::Widgets::CDropDownListWidgetBase>, ::Orvel::DataModel::Objects::IConstStringInfo, ::Orvel::DataModel::Objects::CStringInfo, char const*, ::Orvel::DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
// Writable half for the drop-down list. Dropping the read-only half above because these exist
// would not be covered by them, as the two templates are declared separately.
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::GUI::Widgets::CDropDownListWidgetBase>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::GUI::Widgets::CDropDownListWidgetBase>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, int, int, ::Orvel::DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::GUI::Widgets::CDropDownListWidgetBase>, ::Orvel::DataModel::Objects::IConstStringInfo, ::Orvel::DataModel::Objects::CStringInfo, char const*, char const*, ::Orvel::DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
// Compiled by the skin model (skin/model/SkinModelSubObjects.h): the capturing state of a control.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Core::IConstCapture, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, double>>;
// The ruler's font repeats the six-line pattern of the other font owners. It is the drawing class
// that is wrapped, not a ruler widget, so the font belongs to the graphics object.
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::DataModel::GUIWidgets::CGUIRulerGraphics>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::DataModel::GUIWidgets::CGUIRulerGraphics>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, int, ::Orvel::DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::DataModel::GUIWidgets::CGUIRulerGraphics>, ::Orvel::DataModel::Objects::IConstStringInfo, ::Orvel::DataModel::Objects::CStringInfo, char const*, ::Orvel::DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
// The three writable forms bring the ruler's set to six, the same number as for the button and the
// drop-down list.
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::DataModel::GUIWidgets::CGUIRulerGraphics>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::DataModel::GUIWidgets::CGUIRulerGraphics>, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, int, int, ::Orvel::DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::AppEngine::FontWrapper<::Orvel::DataModel::GUIWidgets::CGUIRulerGraphics>, ::Orvel::DataModel::Objects::IConstStringInfo, ::Orvel::DataModel::Objects::CStringInfo, char const*, char const*, ::Orvel::DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
// Read-only form for a plot value. A plot value without a setter does not need it for that reason:
// CPlotValueParam uses the writable wrapper, and SetPlotValue then does nothing.
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::CPlotValueSource, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
// The type behind CPlotValueWrapper, which names no converter. The alias and this line mean the
// same class only while the default converter comes out as double in all three places.
// CPlotValueParam derives from this instance but is an ordinary class with an inline constructor,
// so it needs no entry of its own.
extern template class ::Orvel::DataModel::TCaptureValueWrapper<::Orvel::AppEngine::CPlotValueSource, ::Orvel::DataModel::Objects::IConstParamInfo, ::Orvel::DataModel::Objects::CParamInfo, double, double, ::Orvel::DataModel::DefaultGetValueConverter<double, double, double>>;
// The driver texts of a 3-D view.
extern template class ::Orvel::DataModel::TConstCaptureValueWrapper<::Orvel::GUI::OpenGL::CGUI3DObjectViewer, ::Orvel::DataModel::Objects::IConstStringInfo, ::Orvel::DataModel::Objects::CStringInfo, char const*, ::Orvel::DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
} // namespace Orvel
