/*
 * Keeps sources that use the listed wrapper classes from instantiating their non-inline members,
 * leaving the linker to find those in the one object file that defines them. Each entry ties a
 * target class or interface to the info and value types under which one of its values is wrapped.
 * Matching is by exact type, so a use with any other argument gets its own implicit instantiation.
 * An entry without a definition ends in an unresolved symbol once a member is needed; a definition
 * without an entry still links and merely costs repeated compilation. The order of the entries has
 * no effect.
 */
#pragma once

// The capture value wrappers that the skin model factory publishes, declared here so that the
// publishing sources use them without compiling them; FactoryWrapperInstances.cpp compiles
// each once. A new wrapper instance of this folder is added to both lists.

#include "core/MessageLog.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParser.h"
#include "skin/TemplateParser.h"
#include "skin/factory/ConnectCommands.h"
#include "skin/factory/LinkElements.h"
#include "skin/factory/ModelCollectionItems.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/factory/TypedLookup.h"
#include "skin/model/SkinCollection.h"
#include "skin/model/SkinModel.h"
#include "datamodel/capture/objects/CaptureFunctionValueParams.h"
#include "datamodel/capture/links/CaptureValuesOverTime.h"
#include "datamodel/description/ParamValueToText.h"
#include "math/ConstantFunction.h"
#include "math/FormulaBuilder.h"
#include "skin/factory/FormulaObject.h"
#include "datamodel/capture/links/CaptureObjectLink.h"
#include "datamodel/capture/links/CaptureParamConnection.h"
#include "datamodel/capture/links/CaptureParamTimeLink.h"
#include "datamodel/capture/links/CaptureParamToStringLink.h"
#include "math/FunctionsOperation.h"
#include "core/Command.h"
#include "core/Enable.h"
#include "core/RefreshTime.h"
#include "core/StringFunctions.h"
#include "datamodel/capture/links/ParamDataToText.h"
#include "datamodel/capture/objects/ParamTextEnumValueBuilderString.h"
#include "datamodel/description/StringInfo.h"
#include "datamodel/persistence/PropertyValueFiles.h"
#include "skin/factory/ModelListeners.h"
#include "skin/factory/RuntimeObjectFactory.h"
#include "datamodel/capture/objects/CaptureObjectSelector.h"
#include "skin/factory/ValueWrappers.h"
#include "skin/factory/ActionWrappers.h"
#include "skin/model/ModelServices.h"
#include "skin/model/SkinModelSubObjects.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"

namespace Orvel
{
// Read the arguments as target, info interface, info class, value types and converter. This
// template takes two value types, equal throughout this list, where the TConst one takes a single
// one. The converter starts with the value type again; its second argument is double beside
// IConstParamInfo and char const* beside IConstStringInfo. This entry therefore stands for an int
// of CSkinCollection, described by CParamInfo, with double on the capture side.
extern template class DataModel::TCaptureValueWrapper<::Orvel::AppEngine::CSkinCollection, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
// The converter ends in double here and in int for CSkinCollection. That last argument is part of
// the type: with int in its place the entry would name another class, and each source using this
// one would compile it again. There is no entry without Const for this target.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::CForEachSkinCollection, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, double>>;
// Not covered by the first entry, although the target is the same. The two forms are separate
// templates, and an explicit instantiation does not extend to base classes, so a target wrapped in
// both forms needs both entries.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::AppEngine::CSkinCollection, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
// Naming DefaultGetValueConverter as an argument does not make the converter extern as well; only
// the wrapper's own members are held back, and the converter is still instantiated wherever it is
// used directly.
extern template class DataModel::TCaptureValueWrapper<DataModel::Objects::CCaptureSurfaceFromCurveOverTime, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TCaptureValueWrapper<DataModel::Objects::CCurveFromParamOverTime, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// The matching definition compiles every ordinary member of the wrapper, even those no publisher
// calls. A target must therefore support all that the wrapper's bodies ask of it, and an operation
// missing from it shows up where the instances are compiled.
extern template class DataModel::TConstCaptureValueWrapper<DataModel::Objects::CCaptureSurfaceFromCurveOverTime, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::Objects::CCurveFromParamOverTime, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// CCaptureParamConnection and CCaptureParamLink need entries of their own even though all other
// arguments agree. Template arguments are matched without conversions, so a wrapper over one class
// never stands in for a wrapper over another, related or not.
extern template class DataModel::TCaptureValueWrapper<DataModel::Objects::CCaptureParamConnection, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TCaptureValueWrapper<DataModel::Objects::CCaptureParamLink, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::Objects::CCaptureParamConnection, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::Objects::CCaptureParamLink, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// The target is an interface, so this one instance serves whatever object is wrapped through
// IReverse. Wrapping the same object through its concrete class would be a different type and need
// a new entry.
extern template class DataModel::TCaptureValueWrapper<DataModel::IReverse, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// A text value, hence the string info types and char const* in all converter positions. These are
// plain pointers, which carry neither a length nor ownership of the text.
extern template class DataModel::TCaptureValueWrapper<DataModel::Objects::CParamValueToText, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, char const*, char const*, DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
// The value type is int while the converter also names double. A double holds every 32-bit int
// exactly, but an int cannot keep a fraction: 2.5 converted to int becomes 2.
extern template class DataModel::TCaptureValueWrapper<::Orvel::System::IRefreshTime, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
// Each const entry repeats the arguments of its counterpart less one value type. When a value type
// changes, both entries, their definitions and the publishing source change together; a stale
// entry still builds, but covers a class that is no longer used.
extern template class DataModel::TConstCaptureValueWrapper<DataModel::IReverse, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::Objects::CParamValueToText, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo, char const*, DataModel::DefaultGetValueConverter<char const*, char const*, char const*>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::System::IRefreshTime, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
// The leading :: starts the lookup at the global namespace, so a nested namespace called Orvel or
// Core cannot capture the name. DataModel has no such prefix and is looked up from inside Orvel.
extern template class DataModel::TCaptureValueWrapper<::Orvel::Core::IEnable, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Core::IEnable, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, bool>>;
// Wrappers over selectors. The nested arguments describe what is selected (a property value, a
// text or a number), the outer ones an int of the selector itself. That is why the outer info is
// IConstParamInfo even where the selected objects carry text. The const& belongs to the type, and
// an entry without it would match nothing that uses the reference.
extern template class DataModel::TCaptureValueWrapper<DataModel::TCaptureObjectSelector<DataModel::TICaptureObject<DataModel::Objects::IDynamicPropertyValue const&, DataModel::Objects::IConstCustomPropertyInfo>, DataModel::TIConstCaptureObject<DataModel::Objects::IDynamicPropertyValue const&, DataModel::Objects::IConstCustomPropertyInfo>, DataModel::Objects::CCustomPropertyInfo>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class DataModel::TCaptureValueWrapper<DataModel::TCaptureObjectSelector<DataModel::TICaptureObject<char const*, DataModel::Objects::IConstStringInfo>, DataModel::TIConstCaptureObject<char const*, DataModel::Objects::IConstStringInfo>, DataModel::Objects::CStringInfo>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class DataModel::TCaptureValueWrapper<DataModel::TCaptureObjectSelector<DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>, DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>, DataModel::Objects::CParamInfo>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
// The const selector orders its arguments differently: capture interface, info class, capture
// interface again. In TCaptureObjectSelector the info class comes last, so an argument list cannot
// be carried over by changing the template name alone.
extern template class DataModel::TCaptureValueWrapper<DataModel::TConstCaptureObjectSelector<DataModel::TIConstCaptureObject<DataModel::Objects::IDynamicPropertyValue const&, DataModel::Objects::IConstCustomPropertyInfo>, DataModel::Objects::CCustomPropertyInfo, DataModel::TIConstCaptureObject<DataModel::Objects::IDynamicPropertyValue const&, DataModel::Objects::IConstCustomPropertyInfo>>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class DataModel::TCaptureValueWrapper<DataModel::TConstCaptureObjectSelector<DataModel::TIConstCaptureObject<char const*, DataModel::Objects::IConstStringInfo>, DataModel::Objects::CStringInfo, DataModel::TIConstCaptureObject<char const*, DataModel::Objects::IConstStringInfo>>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class DataModel::TCaptureValueWrapper<DataModel::TConstCaptureObjectSelector<DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>, DataModel::Objects::CParamInfo, DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
// Const on the wrapper and Const on the selector vary independently. Two by two forms for three
// kinds of selected object give twelve int entries, this group completing those above.
extern template class DataModel::TConstCaptureValueWrapper<DataModel::TCaptureObjectSelector<DataModel::TICaptureObject<DataModel::Objects::IDynamicPropertyValue const&, DataModel::Objects::IConstCustomPropertyInfo>, DataModel::TIConstCaptureObject<DataModel::Objects::IDynamicPropertyValue const&, DataModel::Objects::IConstCustomPropertyInfo>, DataModel::Objects::CCustomPropertyInfo>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::TCaptureObjectSelector<DataModel::TICaptureObject<char const*, DataModel::Objects::IConstStringInfo>, DataModel::TIConstCaptureObject<char const*, DataModel::Objects::IConstStringInfo>, DataModel::Objects::CStringInfo>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::TCaptureObjectSelector<DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>, DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>, DataModel::Objects::CParamInfo>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::TConstCaptureObjectSelector<DataModel::TIConstCaptureObject<DataModel::Objects::IDynamicPropertyValue const&, DataModel::Objects::IConstCustomPropertyInfo>, DataModel::Objects::CCustomPropertyInfo, DataModel::TIConstCaptureObject<DataModel::Objects::IDynamicPropertyValue const&, DataModel::Objects::IConstCustomPropertyInfo>>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::TConstCaptureObjectSelector<DataModel::TIConstCaptureObject<char const*, DataModel::Objects::IConstStringInfo>, DataModel::Objects::CStringInfo, DataModel::TIConstCaptureObject<char const*, DataModel::Objects::IConstStringInfo>>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
// The same target as the next entry, wrapped as bool instead of int, with a converter that ends in
// double. The two are distinct classes and can be used side by side; dropping either leaves its
// users to compile it themselves.
extern template class DataModel::TConstCaptureValueWrapper<DataModel::TConstCaptureObjectSelector<DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>, DataModel::Objects::CParamInfo, DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, double>>;
extern template class DataModel::TConstCaptureValueWrapper<DataModel::TConstCaptureObjectSelector<DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>, DataModel::Objects::CParamInfo, DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
// Const form only, with a converter ending in double like the CForEachSkinCollection entry. Code
// that wraps ICapture with a converter ending in bool is not covered.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Core::ICapture, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, bool, DataModel::DefaultGetValueConverter<bool, double, double>>;
// In a source that also defines an instance, this declaration has to precede the definition; the
// language does not allow the opposite order.
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Core::IConstCount, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, double>>;
} // namespace Orvel
