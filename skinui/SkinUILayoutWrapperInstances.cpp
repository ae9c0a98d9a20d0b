// Compiles the wrappers of SkinUIWrapperInstances.h that publish the layout cells' sizes, offsets, positions, alignments and options.
// The folder's instances are split by owner group over three units so that each
// compiles in well under a minute and beside the others.

#include "skinui/SkinUIWrapperInstances.h"

#include "datamodel/capture/wrappers/CaptureValueWrapperBodies.h"

namespace Orvel
{
// Without extern this is a definition: the non-template members of the instance are compiled here,
// also those that no source calls. Their bodies therefore have to be visible above this point,
// which is what the bodies header is included for. The extern declaration of the same instance
// comes in with the first include, and the language wants it before the definition when one unit
// holds both.
template class DataModel::TCaptureValueWrapper<::Orvel::Layout::ILayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
// An explicit instantiation does not reach members inherited from a base class, so the read-only
// template is instantiated by a line of its own instead of being expected to follow from the
// writable one.
template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::ILayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
// Differs from the line above in the last converter argument alone, double in place of int. That
// is enough to make another class with its own symbols, so neither line can stand in for the
// other.
template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::ILayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, double>>;
// The template arguments must agree with the header's declaration to the last one. A definition
// for a slightly different type would compile, but the declared instance would then have no body
// and its users would fail to link.
template class DataModel::TCaptureValueWrapper<::Orvel::Layout::ILayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::ILayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
template class DataModel::TCaptureValueWrapper<::Orvel::Layout::ILayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, double, DataModel::DefaultGetValueConverter<double, double, double>>;
template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::ILayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
// The owner is the base class and not one of its descendants, because a template argument is
// matched exactly: a wrapper over a derived cell would be another instance.
template class DataModel::TCaptureValueWrapper<::Orvel::GUI::CWidgetLayoutCellBase, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// Since the members are compiled together, the step from the enumeration to a number has to be
// valid here even if a publishing source uses only the setter with its int.
template class DataModel::TCaptureValueWrapper<::Orvel::Layout::CGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Layout::ELayoutType, int, DataModel::DefaultGetValueConverter<::Orvel::Layout::ELayoutType, double, int>>;
template class DataModel::TCaptureValueWrapper<::Orvel::Layout::CGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
template class DataModel::TCaptureValueWrapper<::Orvel::Layout::CGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
// The interface is the owner from here on, beside the concrete group cell above. Both own an int
// instance, and the two share no code although their value types are equal.
template class DataModel::TCaptureValueWrapper<::Orvel::Layout::IGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Core::Align::EHAlign, int, DataModel::DefaultGetValueConverter<::Orvel::Core::Align::EHAlign, double, int>>;
template class DataModel::TCaptureValueWrapper<::Orvel::Layout::IGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Core::Align::EVAlign, int, DataModel::DefaultGetValueConverter<::Orvel::Core::Align::EVAlign, double, int>>;
template class DataModel::TCaptureValueWrapper<::Orvel::Layout::IGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
// The alignment enumerations return with the layout options as owner. The owner is part of the
// type, so the instances for the group cell do not cover them.
template class DataModel::TCaptureValueWrapper<::Orvel::Layout::ILayoutOptions, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Core::Align::EHAlign, int, DataModel::DefaultGetValueConverter<::Orvel::Core::Align::EHAlign, double, int>>;
template class DataModel::TCaptureValueWrapper<::Orvel::Layout::ILayoutOptions, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Core::Align::EVAlign, int, DataModel::DefaultGetValueConverter<::Orvel::Core::Align::EVAlign, double, int>>;
template class DataModel::TCaptureValueWrapper<::Orvel::Layout::ILayoutOptions, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, double, DataModel::DefaultGetValueConverter<double, double, double>>;
// From here the read-only forms follow in the order of the ten writable lines from the widget cell
// base onwards, which lets a pair be checked by position.
template class DataModel::TConstCaptureValueWrapper<::Orvel::GUI::CWidgetLayoutCellBase, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::CGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Layout::ELayoutType, DataModel::DefaultGetValueConverter<::Orvel::Layout::ELayoutType, double, int>>;
template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::CGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::CGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::IGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Core::Align::EHAlign, DataModel::DefaultGetValueConverter<::Orvel::Core::Align::EHAlign, double, int>>;
template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::IGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Core::Align::EVAlign, DataModel::DefaultGetValueConverter<::Orvel::Core::Align::EVAlign, double, int>>;
template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::IGroupLayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::ILayoutOptions, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Core::Align::EHAlign, DataModel::DefaultGetValueConverter<::Orvel::Core::Align::EHAlign, double, int>>;
template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::ILayoutOptions, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, ::Orvel::Core::Align::EVAlign, DataModel::DefaultGetValueConverter<::Orvel::Core::Align::EVAlign, double, int>>;
// Last of the 27 instances, which stand in the same order as in the header. Defining one of them
// in a second unit as well would break the rule of one explicit definition per program.
template class DataModel::TConstCaptureValueWrapper<::Orvel::Layout::ILayoutOptions, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
} // namespace Orvel
