#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "removal/BashScript.h"
#include "removal/BashTaskExecutionResult.h"

class AppleScriptsManager2Delegate;
class BashTask;
struct BashTaskFactory;

// What a start behaviour needs to know about the script.
struct ScriptExecutionParameters {
    std::string scriptPath;           // the task's "script.sh" (a host path)
    bool useAdminPrivileges = false;
    std::string outputPath = "/dev/null";
    // The root route's typed requests (and the user's own steps between
    // them), in order; the privileged helper never gets script text.
    std::vector<RootStep> rootSteps;
};

// What a task hands to its start behaviour.
struct BashTaskStartInvocation {
    ScriptExecutionParameters parameters;
    std::optional<double> timeout;
    std::shared_ptr<AppleScriptsManager2Delegate> delegate;
    std::function<void(BashTaskExecutionResult)> resultHandler;  // once, with the outcome
    std::function<void()> executionCompletion;                   // once, when the files may go
};

// How a task's script is started: as the user through the task starter, or
// as root through the privileged helper.
class BashTaskStartBehaviour {
public:
    virtual ~BashTaskStartBehaviour() = default;
    virtual void start(BashTaskStartInvocation invocation) = 0;
};

class BashTaskListener {
public:
    virtual ~BashTaskListener() = default;
    virtual void bashTaskDidStart(const std::shared_ptr<BashTask>& task) = 0;
    // The task is over; its folder is gone. On the main queue.
    virtual void bashTaskDidFinish(const std::shared_ptr<BashTask>& task) = 0;
};

// One run of one script, in its own folder inside the private temporary
// folder: "script.sh" (a short preamble that takes the arguments from the
// file "arguments" beside it, then the script's text) and "output.txt".
class BashTask : public std::enable_shared_from_this<BashTask> {
public:
    static std::shared_ptr<BashTask> make(const BashTaskFactory& factory);

    // Runs the task; a second call does nothing.
    void start(const std::shared_ptr<BashTaskListener>& listener);
    // Calls the completion once, on the main queue; later outcomes are dropped.
    void finish(BashTaskExecutionResult result);
    // Removes the task's folder and tells the listener, on the main queue.
    void cleanUp();

    const std::shared_ptr<BashScript>& script() const { return m_script; }
    bool isStarted() const;
    std::optional<std::string> shellScriptFolder() const;

    static constexpr const char* scriptFileName = "script.sh";
    static constexpr const char* outputFileName = "output.txt";
    static constexpr const char* argumentsFileName = "arguments";

private:
    BashTask() = default;
    void scriptBuilt(BashScriptText text);
    void runScript(const std::string& scriptPath, BashScriptText text);
    void runRootSteps(std::vector<RootStep> steps);
    // Hands the invocation to the start behaviour with this task's timeout,
    // delegate and completions.
    void startInvocation(BashTaskStartInvocation invocation);

    mutable std::mutex m_mutex;
    std::weak_ptr<BashTaskListener> m_listener;
    std::weak_ptr<AppleScriptsManager2Delegate> m_appleScriptDelegate;
    bool m_isStarted = false;
    std::shared_ptr<BashScript> m_script;
    std::function<void(BashTaskExecutionResult)> m_completion;
    std::optional<std::string> m_shellScriptFolder;
    std::optional<double> m_timeout;
    std::shared_ptr<BashTaskStartBehaviour> m_behaviour;
};
