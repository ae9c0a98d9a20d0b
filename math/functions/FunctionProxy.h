#pragma once

// Proxies: a curve (CFunctionProxy) or a surface (CBinaryFunctionProxy) that
// forwards every evaluation to a target, so that the target can be exchanged
// after the proxy has been placed inside a larger function tree. They are the
// placeholders of the function parameters of parametrised formulas.
//
// A proxy always has a target. Without one (null at construction, or a stored
// null record) it forwards to a shared library instance, not owned: the shared
// Identity for curves, the shared Average for surfaces. A replaced target takes
// effect at the next evaluation; a proxy raises no event and caches nothing.
//
// `target` is public: its owner exchanges the target through TOwnership::Set,
// which deletes the previous target when the proxy owned it. Copies own a clone
// of the target. Stored form: the typed record "value".
//
// Evaluation reads the target once per call and takes no lock: exchanging the
// target while another thread evaluates the proxy is the owner's business.

#include "core/base/Ownership.h"
#include "math/functions/Function.h"

namespace Orvel::Math
{

class CFunctionProxy : public virtual IFunction
{
public:
    // owned == 1 makes the proxy delete the target; null takes the shared Identity.
    explicit CFunctionProxy(const IFunction* function = nullptr, int owned = 0);
    CFunctionProxy(const CFunctionProxy& other) = default;
    CFunctionProxy& operator=(const CFunctionProxy&) = delete;

    double Evaluate(double x) const override;
    IFunction* Clone() const override;
    const char* GetTypeId() const override;
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // Restores "value"; when it cannot be read, a complete stream puts the
    // shared Identity in place (result false), a partial one keeps the target
    // (result true).
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    Core::TOwnershipWithClone<const IFunction> target;
};

class CBinaryFunctionProxy : public virtual IBinaryFunction
{
public:
    // owned == 1 makes the proxy delete the target; null takes the shared Average.
    explicit CBinaryFunctionProxy(const IBinaryFunction* function = nullptr, int owned = 0);
    CBinaryFunctionProxy(const CBinaryFunctionProxy& other) = default;
    CBinaryFunctionProxy& operator=(const CBinaryFunctionProxy&) = delete;

    double Evaluate(double x, double y) const override;
    IBinaryFunction* Clone() const override;
    const char* GetTypeId() const override;
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // As CFunctionProxy::DeSerialize, with the shared Average as default.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    Core::TOwnershipWithClone<const IBinaryFunction> target;
};

} // namespace Orvel::Math

ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CFunctionProxy, "CFunctionProxy", "{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CBinaryFunctionProxy, "CBinaryFunctionProxy",
                        "{3F409A8F-20F5-4531-80DA-99441215C125}");
