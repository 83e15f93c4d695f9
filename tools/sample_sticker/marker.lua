-- A sprite that follows one face mesh point of the first face, hidden while there is no face.
-- Shipped encrypted in the sample sticker (src/marker.lua), to show an encrypted module.
local marker = {}

-- `point`: the mesh point's index in faceMesh (1-based, so mesh point n is n + 1).
function marker.create(parent, image, point)
    local sprite = cc.Sprite:create(image)
    sprite:setVisible(false)
    parent:addChild(sprite, 10)
    local follower = {}
    function follower.follow(event)
        local face = event.faces[1]
        local where = face and face.faceMesh[point]
        if not where then
            sprite:setVisible(false)
            return
        end
        sprite:setPosition({x = where.x, y = where.y})
        sprite:setVisible(true)
    end
    return follower
end

return marker
