#pragma once

// The two actions that use a preset map held in a custom property (a
// CPCADataPropertyValue): "PCProject" writes where the current values of the
// parameters lie on the map into an x and a y parameter (clamped to [0, 1]);
// "PCSynthesize" sets the parameters from the map position that x and y give
// and names the nearest analysed file. Both work on parameter positions (the
// parameters' position mappers), not raw values.
//
// PCSynthesize follows the gestures of x and y: while either is held, the
// target parameters stay in one gesture, so moving a point on the map is one
// undo step.

#include <string>
#include <vector>

#include "core/Command.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "skin/factory/CustomActions.h"

namespace Orvel::AppEngine
{

class CPCADataPropertyValue;

// The ";"-separated parameter identifiers of "param_ids" as T (writable or
// read-only parameters, kind "parameter"); a missing one keeps its place as null.
template <class T>
std::vector<T*> FindPCAParams(IAppModelConnect& model, const std::string& ids, Core::IMessageLog* log);

class CPCProjectAction : public CBaseCustomAction
{
public:
    CPCProjectAction(std::string propertyId, std::string xId, std::string yId, std::string paramIds);
    // True when the property, x and y were found.
    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override;
    void Execute() override;

private:
    std::string m_propertyId;
    std::string m_xId;
    std::string m_yId;
    std::string m_paramIds;
    DataModel::Objects::IConstCaptureCustomProperty* m_property = nullptr;
    DataModel::Objects::ICaptureParam* m_x = nullptr;
    DataModel::Objects::ICaptureParam* m_y = nullptr;
    std::vector<DataModel::Objects::ICaptureParam*> m_params;
};

class CPCSynthesizeAction : public CBaseCustomAction
{
public:
    CPCSynthesizeAction(std::string propertyId, std::string xId, std::string yId, std::string paramIds,
                        std::string closestId, bool ignoreLocked);
    ~CPCSynthesizeAction() override;
    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override;
    void Execute() override;

private:
    void OnCapture();
    void OnRelease();
    bool IsLocked(const DataModel::Objects::ICaptureParam& param) const;

    std::string m_propertyId;
    std::string m_xId;
    std::string m_yId;
    std::string m_paramIds;
    std::string m_closestId;
    bool m_ignoreLocked;
    Core::TCommand<CPCSynthesizeAction> m_captureForward{this, &CPCSynthesizeAction::OnCapture};
    Core::TCommand<CPCSynthesizeAction> m_releaseForward{this, &CPCSynthesizeAction::OnRelease};
    int m_gestures = 0;
    DataModel::Objects::IConstCaptureCustomProperty* m_property = nullptr;
    DataModel::Objects::IConstCaptureParam* m_x = nullptr;
    DataModel::Objects::IConstCaptureParam* m_y = nullptr;
    DataModel::Objects::ICaptureParam* m_closest = nullptr;
    std::vector<DataModel::Objects::ICaptureParam*> m_params;
};

class CPCProjectActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CPCProjectActionFactory(); }
    ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

class CPCSynthesizeActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CPCSynthesizeActionFactory(); }
    ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

} // namespace Orvel::AppEngine
