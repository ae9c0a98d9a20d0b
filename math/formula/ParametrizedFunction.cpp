/*
 * Setting a parameter looks its name up in one of three maps and changes each object listed there
 * in place, so the formula tree is never rebuilt. Builders first fill the maps through the Add
 * methods, then pass the finished tree to SetFunction. The maps hold raw pointers into that tree,
 * so an entry is usable only while the tree it came from lives.
 */
#include "math/formula/ParametrizedFunction.h"

#include "core/base/StdIterators.h"

namespace Orvel::Math
{

namespace
{

template<class Map>
typename Map::mapped_type* FindList(Map& map, const char* name)
{
    // The keys are std::string, and building one from a null pointer is undefined, so null has to
    // stop here.
    if (name == nullptr)
        return nullptr;
    const auto found = map.find(name);
    // Unlike operator[], find adds no entry, so a failed lookup leaves no new name for the
    // iterators to report.
    return found != map.end() ? &found->second : nullptr;
}

template<class Map>
Core::IConstValueIterator<const char*>* NewNamesIterator(const Map& map)
{
    return new Core::TStdConstValueIterator<const char*, Map, Core::CKeyConverter>(map);
}

// Every proxy of a name gets a clone of its own, owned. Sharing one clone
// among them would leave the others dangling as soon as the proxy that owns it
// is restored or re-targeted on its own.
template<class Proxy, class F>
bool SetProxies(std::vector<Proxy*>* proxies, const F& function)
{
    if (proxies == nullptr)
        return false;
    // Stays false when the list holds only null entries: {null, p} makes one clone and returns
    // true, {null} returns false.
    bool set = false;
    for (Proxy* proxy : *proxies)
    {
        if (proxy == nullptr)
            continue;
        proxy->target.Set(function.Clone(), true);
        set = true;
    }
    return set;
}

} // namespace

template<class T>
TParametrizedFunction<T>::~TParametrizedFunction()
{
    // The lists only refer to objects of the tree: forget them before the tree goes.
    m_constants.clear();
    m_functions.clear();
    m_binaryFunctions.clear();
    // As the last declared member, m_root would otherwise be destroyed before the lists.
    m_root.reset();
}

template<class T>
void TParametrizedFunction<T>::SetFunction(T* root)
{
    // Resetting to the pointer already held would delete the tree and keep its dangling address.
    if (root != m_root.get())
        m_root.reset(root);
}

template<class T>
void TParametrizedFunction<T>::AddConstantParameter(const char* name, ConstantParameter* parameter)
{
    // The first occurrence creates the list and later ones extend it: "a + a" leaves two entries
    // under "a".
    if (name != nullptr)
        m_constants[name].push_back(parameter);
}

template<class T>
void TParametrizedFunction<T>::AddFunctionParameter(const char* name, CFunctionProxy* parameter)
{
    if (name != nullptr)
        m_functions[name].push_back(parameter);
}

template<class T>
void TParametrizedFunction<T>::AddBinaryFunctionParameter(const char* name, CBinaryFunctionProxy* parameter)
{
    if (name != nullptr)
        m_binaryFunctions[name].push_back(parameter);
}

template<class T>
bool TParametrizedFunction<T>::SetConstantParameter(const char* name, double value)
{
    auto* constants = FindList(m_constants, name);
    if (constants == nullptr)
        return false;
    bool set = false;
    for (ConstantParameter* constant : *constants)
    {
        if (constant == nullptr)
            continue;
        constant->SetValue(value);
        set = true;
    }
    return set;
}

template<class T>
bool TParametrizedFunction<T>::SetFunctionParameter(const char* name, const IFunction& function)
{
    // An unknown name arrives in SetProxies as a null list and comes back as false.
    return SetProxies(FindList(m_functions, name), function);
}

template<class T>
bool TParametrizedFunction<T>::SetBinaryFunctionParameter(const char* name, const IBinaryFunction& function)
{
    return SetProxies(FindList(m_binaryFunctions, name), function);
}

template<class T>
Core::IConstValueIterator<const char*>* TParametrizedFunction<T>::CreateConstantParametersIterator()
{
    return NewNamesIterator(m_constants);
}

template<class T>
Core::IConstValueIterator<const char*>* TParametrizedFunction<T>::CreateFunctionParametersIterator()
{
    return NewNamesIterator(m_functions);
}

template<class T>
Core::IConstValueIterator<const char*>* TParametrizedFunction<T>::CreateBinaryFunctionParametersIterator()
{
    return NewNamesIterator(m_binaryFunctions);
}

// The header declares these instantiations extern, so another T needs a line here and a
// TConstantParameterOf specialization.
template class TParametrizedFunction<IConstant>;
template class TParametrizedFunction<IFunction>;
template class TParametrizedFunction<IBinaryFunction>;

} // namespace Orvel::Math
