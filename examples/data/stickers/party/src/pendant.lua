-- The sample scripted sticker: the camera picture with a warm glow screened over its edges, the
-- first face cut out and shown on a white card in the top right corner, face paint played on
-- the face by a UV face film, and a star that follows the tip of the nose. The star's module,
-- src/marker.lua, is shipped encrypted (its source: tools/sample_sticker/marker.lua).
local engine = ...
local width, height = engine.width, engine.height
local scene = cc.Scene:create()

-- Everything is laid out in the engine's world: its inner size, y up from the bottom.
local function cover(sprite, w, h)
    sprite:setAnchorPoint({x = 0, y = 0})
    sprite:setPosition({x = 0, y = 0})
    sprite:setScaleX(width / w)
    sprite:setScaleY(height / h)
    scene:addChild(sprite)
end

-- The camera picture of this frame, and the glow screened over it (blend mode 6).
local media = engine.media
cover(cc.Sprite:createWithTextureID(media.texID, media.width, media.height), media.width, media.height)
local glow = cc.Sprite:create("glow.png")
glow:setQuonBlendMode(6)
cover(glow, 64, 64)

-- The first face, upright on a card of a quarter of the height, 12 points in from the corner,
-- shown while there is a face.
local cardParts = {}
local faces = engine.faceSegment
if faces and faces[1] then
    local side = math.floor(height / 4)
    local card = cc.Sprite:create("card.png")
    card:setAnchorPoint({x = 1, y = 1})
    card:setPosition({x = width - 8, y = height - 8})
    card:setScale((side + 8) / 8)
    local face = faces[1]
    local board = cc.BillBoard:createWithTextureID(face.texID, face.width, face.height)
    board:setAnchorPoint({x = 1, y = 1})
    board:setPosition({x = width - 12, y = height - 12})
    board:setScale(side / face.height)
    cardParts = {card, board}
    for _, part in ipairs(cardParts) do
        part:setVisible(false)
        scene:addChild(part)
    end
end

-- The star on mesh point 1, the tip of the nose.
local star = require("marker").create(scene, "star.png", 2)
engine.face.onFaceLandmarks = function(event)
    star.follow(event)
    for _, part in ipairs(cardParts) do part:setVisible(event.faceNum > 0) end
end

-- Face paint in the mesh's texture layout laid over the face by its alpha (blend mode 16), played
-- from now on, endlessly.
engine.uvFaceFilm.setTargets(1, {"paint/0.png", "paint/1.png", "paint/2.png"}, 6)
engine.uvFaceFilm.setBlendType(1, 16)
engine.uvFaceFilm.start(0, 1, -1)

cc.Director:getInstance():runWithScene(scene)

return {stop = function() engine.uvFaceFilm.stop(0, 1) end}
