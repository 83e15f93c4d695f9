-- The common entry of scripted stickers. The game engine runs it once when it launches, before
-- any sticker is known. Each sticker brings its own script under the fixed name "pendant.lua" in
-- its "src/" directory; __onPendantStart runs it with the engine table as its one argument. The
-- sticker's script may return a table of handlers, each optional: stop() when the sticker stops,
-- destroy() when it goes.
--
-- Common scripts are found before a sticker's own: a sticker file named like one in this
-- directory's "src/" is never loaded.

function __G__TRACKBACK__(message)
    print("[LUA ERROR] " .. tostring(message))
    return message
end

local handlers = {}

function __onPendantStart(engine)
    handlers = {}
    local chunk, problem = loadfile("pendant.lua")
    if not chunk then
        print("[LUA ERROR] the sticker has no script: " .. tostring(problem))
        return
    end
    local result = chunk(engine)
    if type(result) == "table" then handlers = result end
end

function __onPendantStop()
    if type(handlers.stop) == "function" then handlers.stop() end
end

function __onDestroy()
    local destroy = handlers.destroy
    handlers = {}
    if type(destroy) == "function" then destroy() end
end
